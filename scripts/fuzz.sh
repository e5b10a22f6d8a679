#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 20) on a
# copy of its seed corpus (fuzz/corpus/<name>/ or <name>_fuzz/ when present). A crash, leak,
# overrun or time-out fails the run.
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
shopt -s nullglob
status=0
for target in build/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  work=$(mktemp -d)
  for seeds in "fuzz/corpus/$name" "fuzz/corpus/${name}_fuzz"; do
    if [[ -d $seeds ]]; then cp -r "$seeds/." "$work/"; fi
  done
  echo "fuzz $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "$work" >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name FAILED:" >&2
    tail -40 "build/fuzz/$name.log" >&2
    status=1
  fi
  rm -rf "$work"
done
exit $status

#!/usr/bin/env bash
# Runs one Win32 program under the harness's Wine (see wine-harness.sh) and
# returns its exit code. Output goes through files, not pipes: Wine's
# background services would otherwise hold a pipe open and hang the caller.
set -uo pipefail
dir=${OST_WINE_DIR:-}
if [[ -z $dir ]]; then
  # Find the build tree from the program's own path.
  d=$(dirname "$(realpath "$1")")
  while [[ $d != / && ! -f $d/CMakeCache.txt ]]; do d=$(dirname "$d"); done
  dir=$d/wine
fi
if [[ ! -f $dir/env ]]; then
  echo "wine-run: no harness in $dir (run scripts/wine-harness.sh start $dir)" >&2
  exit 125
fi
# shellcheck disable=SC1091
source "$dir/env"
out=$(mktemp "$dir/run.XXXXXX")
err=$out.err
wine "$@" </dev/null >"$out" 2>"$err"
rc=$?
cat "$out"
grep -v -e '^fixme:' -e '^err:' "$err" >&2 || true
rm -f "$out" "$err"
exit $rc

#!/usr/bin/env bash
# The Windows build of `ostrivane` under Wine: builds the example installer
# (with the stub standing in for the example's program), verifies it and
# extracts it, and checks that the extracted files are the inputs.
set -euo pipefail
tool=${1:?ostrivane.exe} stub=${2:?stub.exe} work=${3:?work folder}
root=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$work" && mkdir -p "$work"
winpath() { sed 's|/|\\|g' <<<"Z:$1"; }
run() { bash "$root/scripts/wine-run.sh" "$tool" "$@"; }
run --version
run build "$(winpath "$root/examples/hello/hello.toml")" -D "program=$(winpath "$stub")" \
  --stub "$(winpath "$stub")" -o "$(winpath "$work/hello-setup.exe")"
run verify "$(winpath "$work/hello-setup.exe")"
run extract "$(winpath "$work/hello-setup.exe")" "$(winpath "$work/extracted")"
cmp "$stub" "$work/extracted/hello.exe"
for f in readme.txt licence.txt licence-de.txt; do
  found=$(find "$work/extracted" -name "$f" | head -1)
  cmp "$root/examples/hello/payload/$f" "$found"
done
echo "builder under Wine: build, verify and extract agree with the inputs"

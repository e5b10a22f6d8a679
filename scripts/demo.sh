#!/usr/bin/env bash
# The main demonstration: sets everything up, builds the installer stub and
# runs it under Wine the way a user would start it, showing what it shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target ostrivane_stub uidriver
harness=$root/build/win32/wine
bash scripts/wine-harness.sh start "$harness"
trap 'bash scripts/wine-harness.sh stop "$harness" >/dev/null' EXIT
export OST_WINE_DIR=$harness
stub=$(sed 's|/|\\|g' <<<"Z:$root/build/win32/stub.exe")
echo "== starting the bare installer stub (it carries no payload yet)"
DEMO_COMMAND="\"$stub\"" bash scripts/wine-run.sh build/win32/uidriver/uidriver.exe run \
  --timeout 20000 --screenshot "Z:\\tmp\\ostrivane-demo.png" --command-env DEMO_COMMAND || true
echo "(screenshot of the box: /tmp/ostrivane-demo.png)"

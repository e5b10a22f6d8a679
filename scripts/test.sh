#!/usr/bin/env bash
# Everything from nothing to a full test run: dependencies, both builds, the
# native tests (sanitizers on), the Win32 tests under Wine, the Debian
# package of the release build, and a short bounded run of every fuzz
# target. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup-deps.sh

echo "== native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== Win32 build and tests under Wine"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32 -j 4

echo "== the Debian package of the ostrivane tool (release build, unpacked and used)"
timeout 900 bash scripts/test-package.sh

echo "== fuzz targets (short bounded runs)"
bash scripts/fuzz.sh 20

echo "== all tests passed"

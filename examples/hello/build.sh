#!/bin/bash
# Builds the example installer: compiles hello.exe with mingw-w64, builds
# the installer from hello.toml with the Win32 stub, then verifies and
# inspects it.  Run from anywhere; the results go to BUILD_DIR.
#
#   examples/hello/build.sh [BUILD_DIR]      (default: build/hello)
#
# Needs the release build (the ostrivane tool: cmake --preset release &&
# cmake --build --preset release) and the Win32 build (the stub); OSTRIVANE
# and OSTRIVANE_STUB override where they are looked for.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(mkdir -p "${1:-$root/build/hello}" && cd "${1:-$root/build/hello}" && pwd)
tool=${OSTRIVANE:-$root/build/release/builder/ostrivane}
stub=${OSTRIVANE_STUB:-$root/build/win32/stub.exe}

for needed in "$tool" "$stub"; do
    if [ ! -f "$needed" ]; then
        echo "build.sh: $needed is missing (run the release and Win32 builds first)" >&2
        exit 1
    fi
done

i686-w64-mingw32-gcc -Os -s -mwindows -o "$out/hello.exe" "$here/src/hello.c"
"$tool" build "$here/hello.toml" -D program="$out/hello.exe" --stub "$stub" -o "$out/hello-setup.exe"
"$tool" verify "$out/hello-setup.exe"
"$tool" inspect "$out/hello-setup.exe"

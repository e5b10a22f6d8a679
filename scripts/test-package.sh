#!/usr/bin/env bash
# The package users install, end to end: configures the release preset
# (build/release: optimised, no sanitizers), builds the tool, makes the
# Debian package with CPack, unpacks it with `dpkg-deb -x` into a scratch
# folder and builds the example installer with the unpacked tool, started
# through PATH from another folder and given no --stub, so that it must find
# the packaged stub itself. The installer must verify and give back its
# input files, and the package must depend on nothing but the C and C++
# run-time libraries (and be installable here, checked with dpkg --dry-run
# when run as root).
#
#   scripts/test-package.sh [STUB]        (default: build/win32/stub.exe)
#
# OST_RELEASE_DIR builds elsewhere than the preset's build/release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stub=$(realpath "${1:-$root/build/win32/stub.exe}")
build=${OST_RELEASE_DIR:-$root/build/release}
work=$build/package-test
fail() { echo "package test: $*" >&2; exit 1; }
[[ -f $stub ]] || fail "no stub at $stub (run the Win32 build first)"

cd "$root"
cmake --preset release -B "$build" -DOST_STUB="$stub" >/dev/null
cmake --build "$build" -j "$(nproc)" --target ostrivane
rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
packages=("$build"/packages/ostrivane_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "expected one package, found: ${packages[*]}"
package=${packages[0]}

depends=$(dpkg-deb -f "$package" Depends)
echo "package: $(basename "$package"), depends: $depends"
for lib in $(tr ',' '\n' <<<"$depends" | sed 's/[ (].*//; s/^ *//'); do
  case $lib in
    libc6 | libgcc-s1 | libstdc++6) ;;
    *) fail "the package depends on $lib" ;;
  esac
done
if [[ $(id -u) -eq 0 ]]; then
  dpkg --dry-run --install "$package" >/dev/null || fail "dpkg would not install $package"
fi

rm -rf "$work" && mkdir -p "$work/elsewhere"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$package" "$work/unpacked"
for f in usr/bin/ostrivane usr/share/ostrivane/stub.exe usr/share/ostrivane/project-file.schema.json; do
  [[ -f $work/unpacked/$f ]] || fail "the package lacks /$f"
done
cmp "$stub" "$work/unpacked/usr/share/ostrivane/stub.exe" || fail "the packaged stub is not $stub"

cd "$work/elsewhere"
export PATH=$work/unpacked/usr/bin:$PATH
unset OSTRIVANE_STUB
[[ $(command -v ostrivane) == "$work/unpacked/usr/bin/ostrivane" ]] || fail "PATH does not reach the unpacked tool"
ostrivane --version
# The stub stands in for the example's program (any file will do).
ostrivane build "$root/examples/hello/hello.toml" -D "program=$stub" -o "$work/out/hello-setup.exe"
ostrivane verify "$work/out/hello-setup.exe"
ostrivane extract "$work/out/hello-setup.exe" "$work/extracted" >/dev/null
cmp "$stub" "$work/extracted/hello.exe" || fail "the extracted program is not the input"
for input in "$root"/examples/hello/payload/*.txt; do
  found=$(find "$work/extracted" -name "$(basename "$input")" | head -1)
  [[ -n $found ]] && cmp "$input" "$found" || fail "$(basename "$input") was not given back"
done
cd "$root"
echo "package test: the unpacked package builds, verifies and extracts the example"

#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages. Idempotent:
# packages already present are left alone. Run as root on a fresh machine.
set -euo pipefail

packages=(
  g++-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth x11-apps imagemagick
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libbenchmark-dev libtomlplusplus-dev libcli11-dev
  zlib1g-dev gzip xz-utils zstd python3
  python3-jsonschema dpkg-dev
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup-deps: missing packages: ${missing[*]} (run as root to install)" >&2
    exit 1
  fi
  echo "setup-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup-deps: all dependencies present"

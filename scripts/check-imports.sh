#!/usr/bin/env bash
# Fails when a Win32 executable imports a DLL outside the system's own set
# (a C++ runtime, libgcc or winpthread DLL would keep it from starting on a
# bare Windows).
set -euo pipefail
exe=${1:?executable}
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|msvcrt|msimg32|ws2_32|version|uuid|ntdll)\.dll$'
dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
echo "imports of $(basename "$exe"):" $dlls
bad=$(grep -Ev "$allowed" <<<"$dlls" || true)
if [[ -n $bad ]]; then
  echo "not a system DLL: $bad" >&2
  exit 1
fi

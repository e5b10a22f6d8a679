#!/usr/bin/env bash
# The main demonstration: the whole life of the example product. Sets
# everything up, builds the installer stub and the builder, builds the
# installer of examples/hello, verifies and inspects it, installs it
# unattended under Wine, shows what landed (folder tree, uninstall entry,
# the Install.LOG block), uninstalls it with the registered quiet uninstall
# command and shows that nothing is left. Then the same installer once more
# interactively: the UI driver walks the wizard page by page, as a user
# clicking "Next" would, and saves a screenshot of every page (in
# build/demo/screenshots); the quiet uninstall removes it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target ostrivane_stub uidriver
# The tool as users get it: the release build (optimised, no sanitizers).
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

out=$root/build/demo
echo "== building, verifying and inspecting the installer of examples/hello"
bash examples/hello/build.sh "$out"

harness=$out/wine
bash scripts/wine-harness.sh start "$harness"
trap 'bash scripts/wine-harness.sh stop "$harness" >/dev/null' EXIT
export OST_WINE_DIR=$harness
# shellcheck disable=SC1091
source "$harness/env"
driver=build/win32/uidriver/uidriver.exe
winpath() { sed 's|/|\\|g' <<<"Z:$1"; }
target="$WINEPREFIX/drive_c/Program Files (x86)/Ostrivane Examples/Hello"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello'

echo "== installing unattended: hello-setup.exe /a"
DEMO_COMMAND="\"$(winpath "$out/hello-setup.exe")\" /a" \
  bash scripts/wine-run.sh "$driver" run --timeout 120000 --command-env DEMO_COMMAND || true

echo "== installed files"
(cd "$target" && find . | sort)
echo "== uninstall entry"
wine reg query "$key" >"$out/reg.txt" 2>&1 || true
cat "$out/reg.txt"
# What the product made known to the system: its shortcuts, its file type
# and its own registry key.
profile="$WINEPREFIX/drive_c/users/$(id -un)"
links() {
  find "$profile/Desktop" "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
    "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" -iname '*.lnk' 2>/dev/null |
    sed "s|^$WINEPREFIX/||" | sort
}
system_state() {
  echo "-- shortcuts"; links
  for k in 'HKCR\.hello' 'HKCR\Ostrivane.HelloDocument\shell\open\command' 'HKLM\Software\Ostrivane Examples\Hello'; do
    echo "-- $k"
    wine reg query "$k" >"$out/q.txt" 2>&1 && grep -v '^$' "$out/q.txt" | tr -d '\r' || echo "(none)"
  done
}
echo "== shortcuts, file type and product key"
system_state
if [[ -f $target/Uninstall/Install.LOG ]]; then
  echo "== Install.LOG"
  cat "$target/Uninstall/Install.LOG"
fi

quiet=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' "$out/reg.txt" | tr -d '\r')
if [[ -n $quiet ]]; then
  echo "== uninstalling: $quiet"
  DEMO_COMMAND="$quiet" bash scripts/wine-run.sh "$driver" run --timeout 120000 --command-env DEMO_COMMAND || true
  sleep 3  # the uninstaller deletes itself from a batch after it ends
  echo "== left behind"
  if [[ -e $target ]]; then (cd "$target" && find . | sort); else echo "(installation folder gone)"; fi
  wine reg query "$key" >"$out/reg-after.txt" 2>&1 && cat "$out/reg-after.txt" || echo "(uninstall entry gone)"
  system_state
else
  echo "(no uninstall entry registered)"
fi

echo "== installing interactively: every page answered by the UI driver, a screenshot of each"
shots=$out/screenshots
rm -rf "$shots" && mkdir -p "$shots"
DEMO_COMMAND="\"$(winpath "$out/hello-setup.exe")\"" \
  bash scripts/wine-run.sh "$driver" walk --timeout 180000 --shots "$(winpath "$shots")" --watch 1007 --uncheck \
  --command-env DEMO_COMMAND >"$out/walk.txt" 2>"$out/walk-errors.txt" || true
while read -r word number file x y w h ids title; do
  [[ $word == dialog ]] || continue
  # Keep only the dialog itself from each full-screen shot.
  if command -v convert >/dev/null; then
    convert "$shots/$number.png" -crop "${w}x${h}+${x}+${y}" +repage "$shots/$number.png" 2>/dev/null || true
  fi
  echo "page $number: ${title#title=} -> $shots/$number.png"
done <"$out/walk.txt"
grep '^exit code' "$out/walk.txt" || true
wine reg query "$key" >"$out/reg-interactive.txt" 2>&1 || true
quiet=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' "$out/reg-interactive.txt" | tr -d '\r')
if [[ -n $quiet ]]; then
  echo "== uninstalling again: $quiet"
  DEMO_COMMAND="$quiet" bash scripts/wine-run.sh "$driver" run --timeout 120000 --command-env DEMO_COMMAND \
    >"$out/uninstall-interactive.txt" 2>&1 || true
  sleep 3
  if [[ -e $target ]]; then echo "(left behind:)"; (cd "$target" && find . | sort); else echo "(installation folder gone)"; fi
fi

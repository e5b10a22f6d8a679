#!/usr/bin/env bash
# Pictures of the wizard for docs/screenshots/: builds the installer of
# examples/hello once per page style (0 plain, 1 picture at the left,
# 2 banner), walks each interactively under a Wine harness of its own with
# the UI driver's `walk` command, once in English and once in German, and
# saves every page, the background window and the uninstaller's windows as
# PNG files (language-style1-en.png, background-de.png, ...), each cropped
# to its window with a margin of the background around it. Each walk ends
# with the product uninstalled again.
#
#   bash scripts/screenshots.sh [WIN32_BUILD_DIR]
#
# WIN32_BUILD_DIR (default build/win32) supplies stub.exe and the driver,
# built there first (configured with the win32 preset when new). The builder is $OSTRIVANE, else the
# release build's build/release/builder/ostrivane (built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
build=$(realpath -m "${1:-build/win32}")
tool=${OSTRIVANE:-$root/build/release/builder/ostrivane}

# Brought up to date (a quick step in an existing build): the walk needs a
# driver that has the `walk` command.
[[ -f $build/CMakeCache.txt ]] || cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target ostrivane_stub uidriver >/dev/null
if [[ ! -x $tool ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" --target ostrivane
fi

work=$root/build/screenshots
out=$root/docs/screenshots
# The Wine prefix (in $work/wine) is kept between runs; the rest is made anew.
rm -rf "$work"/project-* "$work"/shots "$work"/*.exe "$work"/*.txt
rm -f "$out"/*.png
mkdir -p "$work" "$out"
i686-w64-mingw32-gcc -Os -s -mwindows -o "$work/hello.exe" examples/hello/src/hello.c

# One project per style: a copy of the example (its files are named
# relative to the project) with every page set to that style.
for style in 0 1 2; do
  project=$work/project-$style
  cp -r examples/hello "$project"
  sed -E -i "s/^(greeting|language|licence|readme|install_folder|start_menu_folder|progress|summary) = [0-9]+$/\\1 = $style/" \
    "$project/hello.toml"
  "$tool" build "$project/hello.toml" -D program="$work/hello.exe" --stub "$build/stub.exe" \
    -o "$work/hello-style$style.exe" >/dev/null
done

harness=$work/wine
bash scripts/wine-harness.sh start "$harness" >/dev/null
trap 'bash scripts/wine-harness.sh stop "$harness" >/dev/null' EXIT
export OST_WINE_DIR=$harness
driver=$build/uidriver/uidriver.exe
winpath() { sed 's|/|\\|g' <<<"Z:$1"; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hello'

# Crops a screenshot to a window's rectangle plus a margin, compressed.
crop() { # full.png x y width height name.png
  local margin=12 x=$2 y=$3 w=$4 h=$5
  x=$((x - margin < 0 ? 0 : x - margin))
  y=$((y - margin < 0 ? 0 : y - margin))
  convert "$1" -crop "$((w + 2 * margin))x$((h + 2 * margin))+$x+$y" +repage -strip \
    -define png:compression-level=9 "$out/$6"
}

# The kind of page a dialog is, from the controls only it has.
kind_of() { # ids text pages-seen-so-far
  local ids=",$1,"
  case $ids in
    *,1017,*) echo language ;;
    *,1007,*) echo progress ;;
    *,1023,* | *,1025,*) echo summary ;;
    *,1036,*) echo folder ;;
    *,1015,*) echo startmenu ;;
    *,1005,*) if [[ $2 == *licence* ]]; then echo readme; else echo licence; fi ;;
    *,1001,*) echo greeting ;;
    *) echo box ;;
  esac
}

# Walks one command; every dialog becomes NAME-SUFFIX.png, boxes named in
# turn by the remaining arguments.
walk() { # command suffix select-index box-names... (options in $walk_options)
  local command=$1 suffix=$2 index=$3 seen="" boxes
  shift 3
  boxes=("$@")
  rm -rf "$work/shots" && mkdir -p "$work/shots"
  WALK_COMMAND="$command" bash scripts/wine-run.sh "$driver" walk --timeout 180000 \
    --shots "$(winpath "$work/shots")" --select "1017=$index" --watch 1007 --uncheck \
    ${walk_options:-} --command-env WALK_COMMAND >"$work/walk.txt" 2>"$work/walk-errors.txt" || true
  while read -r word number file x y w h ids _; do
    [[ $word == dialog ]] || continue
    local name
    name=$(kind_of "${ids#ids=}" "$seen")
    if [[ $name == box ]]; then
      name=${boxes[0]:-box$number}
      boxes=("${boxes[@]:1}")
    fi
    seen="$seen $name"
    crop "$work/shots/$number.png" "$x" "$y" "$w" "$h" "$name-$suffix.png"
  done <"$work/walk.txt"
}

for style in 0 1 2; do
  for lang in en de; do
    index=0
    [[ $lang == de ]] && index=1
    echo "== style $style, $lang"
    walk_options=""
    # The background window alone, behind the hidden language page.
    if [[ $style == 1 ]]; then walk_options="--background $(winpath "$work/background.png")"; fi
    walk "\"$(winpath "$work/hello-style$style.exe")\"" "style$style-$lang" "$index" greeting
    if [[ -f $work/background.png ]]; then
      convert "$work/background.png" -strip -define png:compression-level=9 "$out/background-$lang.png"
      rm -f "$work/background.png"
    fi
    wine_reg=$work/reg.txt
    (source "$harness/env" && wine reg query "$key" >"$wine_reg" 2>&1) || true
    if [[ $style == 2 ]]; then
      # The uninstaller's own windows: question, progress page, completion.
      # Its progress page lives about a second; when the walk missed it, the
      # product is installed again (unattended) and the walk repeated.
      walk_options=""
      for attempt in 1 2 3; do
        command=$(sed -n 's/^ *UninstallString *REG_SZ *//p' "$wine_reg" | tr -d '\r')
        [[ -n $command ]] || break
        walk "$command" "$lang" 0 uninstall-question uninstall-done
        grep -q '^dialog .* [1-9][0-9]* [1-9][0-9]* ids=[0-9,]*1007' "$work/walk.txt" && break
        sleep 4
        WALK_COMMAND="\"$(winpath "$work/hello-style$style.exe")\" /a" bash scripts/wine-run.sh "$driver" run \
          --timeout 120000 --command-env WALK_COMMAND >/dev/null 2>&1 || true
        (source "$harness/env" && wine reg query "$key" >"$wine_reg" 2>&1) || true
      done
      if [[ -f $out/progress-$lang.png ]]; then mv "$out/progress-$lang.png" "$out/uninstall-progress-$lang.png"; fi
    else
      command=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' "$wine_reg" | tr -d '\r')
      [[ -n $command ]] && WALK_COMMAND="$command" bash scripts/wine-run.sh "$driver" run --timeout 120000 \
        --command-env WALK_COMMAND >/dev/null 2>&1 || true
    fi
    sleep 4  # the uninstaller removes its own folder from a batch after it ends
  done
done
echo "== screenshots in $out"
ls "$out"

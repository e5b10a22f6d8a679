#!/usr/bin/env bash
# Test harness for Win32 programs: `start DIR` makes a disposable Wine prefix
# in DIR (once), starts one Xvfb display and one persistent wineserver for
# the run and records their PIDs; `stop DIR` ends exactly those processes.
# The user's own prefix and display are never touched.
set -euo pipefail
cmd=${1:?start or stop}
dir=$(realpath -m "${2:?harness directory}")
mkdir -p "$dir"
env_file=$dir/env

# A PID file is trusted only while the process is still the one we started.
alive() { # pidfile name
  local pid
  [[ -f $1 ]] || return 1
  pid=$(<"$1")
  [[ -r /proc/$pid/cmdline ]] && tr '\0' ' ' </proc/$pid/cmdline | grep -q -- "$2"
}

stop() {
  if [[ -f $env_file ]]; then
    # shellcheck disable=SC1090
    source "$env_file"
    if alive "$dir/wineserver.pid" wineserver; then
      # Ends the Wine processes of this prefix only, then the server itself.
      WINEPREFIX=$WINEPREFIX timeout 30 wineserver -k >/dev/null 2>&1 || true
      kill "$(<"$dir/wineserver.pid")" 2>/dev/null || true
    fi
  fi
  if alive "$dir/xvfb.pid" Xvfb; then
    kill "$(<"$dir/xvfb.pid")" 2>/dev/null || true
  fi
  # Without the env file wine-run.sh refuses to run instead of using a dead display.
  rm -f "$dir/wineserver.pid" "$dir/xvfb.pid" "$env_file"
}

case $cmd in
start)
  stop
  export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEARCH=win64
  # A free display number: the first without an X lock file. Another run
  # may take the same number at the same moment; Xvfb then exits at once and
  # the next number is tried.
  n=90
  for _ in $(seq 40); do
    while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    sleep 0.2
    if alive "$dir/xvfb.pid" Xvfb && grep -q "^$(<"$dir/xvfb.pid")\$" <(cat "/tmp/.X$n-lock" 2>/dev/null | tr -d ' '); then
      break
    fi
    n=$((n + 1))
  done
  export DISPLAY=":$n"
  mkdir -p "$WINEPREFIX"
  wineserver -f -p >"$dir/wineserver.log" 2>&1 &
  echo $! >"$dir/wineserver.pid"
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    timeout 240 wineboot -i >"$dir/wineboot.log" 2>&1
  else
    timeout 120 wineboot >"$dir/wineboot.log" 2>&1 || true
  fi
  # Wine links the profile's desktop and document folders to the host's home
  # folder: shortcuts the tests make must land in the prefix instead.
  for link in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos,Templates}; do
    if [[ -L $link ]]; then
      rm -f "$link" && mkdir -p "$link"
    fi
  done
  # There is no window manager on the display: Wine draws every window's
  # caption and frame itself (screenshots show what a user sees), and it does
  # not wait for a manager to confirm that a window was hidden, which cost
  # two seconds for each closed dialog.
  if [[ ! -f $WINEPREFIX/ost-unmanaged ]]; then
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$dir/reg.log" 2>&1 &&
      timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$dir/reg.log" 2>&1 &&
      touch "$WINEPREFIX/ost-unmanaged"
  fi
  cat >"$env_file" <<ENV
export WINEPREFIX='$WINEPREFIX'
export WINEDEBUG='-all'
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINEARCH=win64
export DISPLAY='$DISPLAY'
ENV
  echo "wine harness: prefix $WINEPREFIX, display $DISPLAY, wineserver $(<"$dir/wineserver.pid"), Xvfb $(<"$dir/xvfb.pid")"
  ;;
stop)
  stop
  echo "wine harness: stopped"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

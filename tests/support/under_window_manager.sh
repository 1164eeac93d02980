#!/usr/bin/env bash
# Runs a window test under its own virtual display with a window manager: Xvfb on
# a display number it picks itself (-displayfd), so tests run side by side never
# meet, and openbox on it; the screen is CTB_SCREEN wide and high (1280x1024 when
# unset). Exits 77 (skipped) with a notice where either is missing.
set -u
xvfb=$(command -v Xvfb || true)
wm=$(command -v openbox || true)
if [ -z "$xvfb" ] || [ -z "$wm" ]; then
  echo "Skipped: Xvfb and openbox are needed (scripts/setup installs them)."
  exit 77
fi
dir=$(mktemp -d)
xpid=
wmpid=
testpid=
finish() {
  [ -n "$testpid" ] && kill "$testpid" 2>/dev/null
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT
# A run stopped from outside (ctest's timeout, Ctrl+C) still takes its display down.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# ready FILE PID NAME LOG: waits up to ten seconds for FILE to have something,
# while PID lives; otherwise says why and ends the run.
ready() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.05
  done
  echo "$3 did not start:" >&2
  cat "$4" >&2
  exit 1
}

"$xvfb" -displayfd 3 -screen 0 "${CTB_SCREEN:-1280x1024}x24" -nolisten tcp -nolisten unix 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xpid=$!
ready "$dir/display" "$xpid" Xvfb "$dir/xvfb.log"
export DISPLAY=":$(head -n1 "$dir/display")"
"$wm" --sm-disable --startup "sh -c 'echo ok > $dir/wm-ready'" >"$dir/wm.log" 2>&1 &
wmpid=$!
ready "$dir/wm-ready" "$wmpid" openbox "$dir/wm.log"
export QT_QPA_PLATFORM=xcb CTB_WINDOW_MANAGER=openbox
# A session bus that does not exist: with none named, Qt's D-Bus thread has libdbus
# try to start one for this display, which loses what it reads on the way (a leak
# the sanitizer build reports), and with the desktop's named the test would talk to it.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
# In the background and waited for, so that a signal is handled at once.
"$@" &
testpid=$!
wait "$testpid"
rc=$?
testpid=
exit "$rc"

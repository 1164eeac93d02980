#!/usr/bin/env bash
# Runs a window test under its own virtual display with a window manager: Xvfb on
# a display number it picks itself (-displayfd), so tests run side by side never
# meet, and openbox on it. Exits 77 (skipped) with a notice where either is missing.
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
finish() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT

"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
"$wm" --sm-disable --startup "touch $dir/wm-ready" >"$dir/wm.log" 2>&1 &
wmpid=$!
for _ in $(seq 200); do
  [ -e "$dir/wm-ready" ] && break
  kill -0 "$wmpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -e "$dir/wm-ready" ]; then
  echo "openbox did not start:" >&2
  cat "$dir/wm.log" >&2
  exit 1
fi
export QT_QPA_PLATFORM=xcb CTB_WINDOW_MANAGER=openbox
"$@"

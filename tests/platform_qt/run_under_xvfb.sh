#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb) with Qt's X11 platform, for the
# tests that need a real X server (the desktop's selection, PRIMARY, exists only there).
#   run_under_xvfb.sh [--window-manager] COMMAND...
# --window-manager also runs a window manager (openbox) on the display, for the tests of
# what one does: maximising, restoring, placing dialogs over their window.
set -euo pipefail
window_manager=false
if [ "${1:-}" = --window-manager ]; then
  window_manager=true
  shift
fi
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing: scripts/setup.sh installs it (Debian package xvfb)" >&2
  exit 1
fi
if $window_manager && ! command -v openbox >/dev/null; then
  echo "openbox is missing: scripts/setup.sh installs it (Debian package openbox)" >&2
  exit 1
fi
dir=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
# The server picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$dir/display")
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
# Under the sanitizers: the X11 platform's system libraries keep memory of their own.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/x11_leaks.supp"
if $window_manager; then
  # The manager says it is there by a property on the root window.
  DISPLAY=":$display" openbox --sm-disable >"$dir/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
      break
    if ! kill -0 "$wm" 2>/dev/null; then
      cat "$dir/wm.log" >&2
      exit 1
    fi
    sleep 0.1
  done
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"

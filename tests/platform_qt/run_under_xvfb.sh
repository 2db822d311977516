#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb) with Qt's X11 platform, for the
# tests that need a real X server (the desktop's selection, PRIMARY, exists only there).
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing: scripts/setup.sh installs it (Debian package xvfb)" >&2
  exit 1
fi
dir=$(mktemp -d)
xvfb=""
cleanup() {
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
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"

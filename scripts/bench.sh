#!/usr/bin/env bash
# Installs what is missing, builds and runs every benchmark: the screen buffer, repaint, line
# and receive-path benchmarks (Google Benchmark programs) and the window timing program, which
# shows a 100 MB host stream in Zel's window and in xterm under a virtual display.
#   scripts/bench.sh            all of them
#   scripts/bench.sh window     the window timing program only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# xterm is the terminal the window timing program compares against; only this script needs it.
if ! dpkg-query -W -f='${Status}' xterm 2>/dev/null | grep -q "install ok installed"; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xterm
  else
    echo "The window benchmark needs xterm: sudo apt-get install -y xterm"
    exit 1
  fi
fi

scripts/build.sh

if [ "${1:-all}" != "window" ]; then
  for program in zel_bench zel_paint_bench zel_line_bench zel_receive_bench; do
    printf '\n=== %s\n' "$program"
    QT_QPA_PLATFORM=offscreen "build/bench/$program"
  done
fi

printf '\n=== zel_window_bench\n'
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
for stream in plain addressed; do
  DISPLAY="$display" build/bench/zel_window_bench --stream "$stream"
done

#!/usr/bin/env bash
# Installs what is missing, builds and runs every benchmark: the screen buffer, repaint, line
# and receive-path benchmarks (Google Benchmark programs; the receive path beside libvterm and
# the xterm.js headless terminal) and two timing programs under a virtual display: the window
# timing program, which shows a 100 MB host stream in Zel's window beside alacritty, kitty and
# xterm, and the latency timing program, which types keys into the running program and into
# xterm and watches host output reach the screen.
#   scripts/bench.sh            all of them
#   scripts/bench.sh window     the window timing program only
#   scripts/bench.sh latency    the latency timing program only
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
case "$what" in
  all | window | latency) ;;
  *) echo "usage: scripts/bench.sh [all|window|latency]"; exit 2 ;;
esac
scripts/setup.sh

# The terminals the timing programs compare against; only this script needs them. alacritty
# and kitty draw with OpenGL, which under the virtual display is Mesa's software renderer
# (its drivers are the last two).
peers=()
for package in xterm alacritty kitty libgl1-mesa-dri libegl-mesa0; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    peers+=("$package")
done
if [ ${#peers[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${peers[@]}"
  else
    echo "The timing programs need ${peers[*]}: sudo apt-get install -y ${peers[*]}"
    exit 1
  fi
fi

# node and the xterm.js headless terminal are the receive benchmark's second peer; npm ci
# installs the exact version bench/xtermjs/package-lock.json names.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm
  else
    echo "The receive benchmark needs node and npm: sudo apt-get install -y nodejs npm"
    exit 1
  fi
fi
(cd bench/xtermjs && npm ci --no-audit --no-fund --loglevel=error)

scripts/build.sh

if [ "$what" = all ]; then
  for program in zel_bench zel_paint_bench zel_line_bench zel_receive_bench; do
    printf '\n=== %s\n' "$program"
    QT_QPA_PLATFORM=offscreen "build/bench/$program"
  done
fi

# The virtual display takes the first free display number and tells it through a file.
displayfile=$(mktemp)
# -noreset: the display stays as it is when the last window of one terminal closes.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 1 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(head -n 1 "$displayfile")"
if [ "$what" != latency ]; then
  printf '\n=== zel_window_bench\n'
  for stream in plain addressed; do
    DISPLAY="$display" build/bench/zel_window_bench --stream "$stream"
  done
fi
if [ "$what" != window ]; then
  printf '\n=== zel_latency_bench\n'
  DISPLAY="$display" build/bench/zel_latency_bench
fi

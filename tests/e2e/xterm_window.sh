#!/usr/bin/env bash
# The xterm type in the real window (run under tests/platform_qt/run_under_xvfb.sh): a host
# sends UTF-8 text, the 16, 256 and 24-bit colours and line drawing; the picture must show the
# 256-colour orange, the 24-bit green and magenta, the bright red of bold red; a typed "é"
# and Page Up reach the host as UTF-8 and as xterm's ESC [ 5 ~. ZEL_XTERM_PICTURE, when set,
# names a file for the window's picture.
# Skipped (status 77) without xdotool, import or convert (scripts/setup.sh installs them).
set -u
zel=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gcoshost_window_common.sh" xdotool import convert python3
: >host.err
has_colour() {
  convert "$1" -format %c histogram:info:- |
    awk -v c="($2)" '{ gsub(/ /, ""); } index($0, c) { split($0, n, ":"); if (n[1] + 0 >= 10) found = 1 }
                     END { exit found ? 0 : 1 }'
}

python3 "$here/xterm_window.py" port received 2>host.err &
pids+=($!)
for _ in $(seq 1 50); do [ -s port ] && break; sleep 0.1; done
[ -s port ] || fail "the host did not start"
# TERM by its name.
printf '7\r\nTERM\r\nxterm\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' \
  "$(cat port)" >x.zel
"$zel" x.zel >zel.out 2>zel.err &
zelpid=$!
pids+=($zelpid)
w=
for _ in $(seq 1 150); do
  w=$(xdotool search --name "^Zel for Win32 xterm:" 2>/dev/null | head -n 1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || fail "no window titled xterm:"
sleep 1.5
import -window "$w" xterm.png
if [ -n "${ZEL_XTERM_PICTURE:-}" ]; then cp xterm.png "$ZEL_XTERM_PICTURE"; fi
# palette 208, the 24-bit colours, bold red shown bright (palette 9)
for colour in 255,135,0 10,200,120 200,30,160 255,0,0 205,0,0; do
  has_colour xterm.png "$colour" || fail "the page shows no ($colour)"
done
xdotool windowfocus --sync "$w"
xdotool type "é"
xdotool key Prior
for _ in $(seq 1 50); do
  [ "$(od -An -tx1 received | tr -d ' \n')" = "c3a91b5b357e" ] && break
  sleep 0.1
done
[ "$(od -An -tx1 received | tr -d ' \n')" = "c3a91b5b357e" ] ||
  fail "the host got $(od -An -c received), not é and ESC [ 5 ~"
kill -TERM "$zelpid"
for _ in $(seq 1 100); do kill -0 "$zelpid" 2>/dev/null || break; sleep 0.1; done
wait "$zelpid"
status=$?
[ "$status" -eq 0 ] || fail "zel ended with $status"
echo "ok"

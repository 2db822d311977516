#!/usr/bin/env bash
# The real program in a real window (run under tests/platform_qt/run_under_xvfb.sh) against the
# demo host's Videotex service and 5250 sign-on, worked from the keyboard (xdotool): the
# mosaic art page must show every mosaic colour in the window's pixels, "2" brings the text
# colours page; the 5250 sign-on shows the message indicator, a sign-on by the keys (the right
# Ctrl key is Enter) reaches the menu. With ZEL_VIDEOTEX_PICTURE and ZEL_5250_PICTURE set, the
# art page and the sign-on are saved there (docs/videotex_page.png and docs/5250_signon.png
# are made so). Skipped (status 77) without xdotool or ImageMagick's import and convert.
set -u
zel=$1
host=$2
. "$(dirname "$0")/gcoshost_window_common.sh" xdotool import convert
# Starts the host for one terminal and Zel on its settings; sets w to Zel's window.
start() {
  : >host.err
  "$host" "$1" --port 0 --once --accept-timeout 30000 --zel-settings demo.zel --verbose \
    >host.out 2>host.err &
  hostpid=$!
  pids+=($hostpid)
  for _ in $(seq 1 50); do [ -s demo.zel ] && break; sleep 0.1; done
  "$zel" demo.zel >zel.out 2>zel.err &
  zelpid=$!
  pids+=($zelpid)
  w=
  for _ in $(seq 1 150); do
    w=$(xdotool search --name "^Zel for Win32 $2" 2>/dev/null | head -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || fail "no window titled $2"
}
stop() {
  kill -TERM "$zelpid"
  for _ in $(seq 1 100); do kill -0 "$zelpid" 2>/dev/null || break; sleep 0.1; done
  wait "$zelpid"
  local status=$?
  [ "$status" -eq 0 ] || fail "zel ended with $status"
  kill "$hostpid" 2>/dev/null
  wait "$hostpid" 2>/dev/null
  rm -f demo.zel
}
# Whether the picture holds a colour (r,g,b) in at least 20 pixels.
has_colour() {
  convert "$1" -format %c histogram:info:- |
    awk -v c="($2)" '{ gsub(/ /, ""); } index($0, c) { split($0, n, ":"); if (n[1] + 0 >= 20) found = 1 }
                     END { exit found ? 0 : 1 }'
}

# --- Videotex
start --videotex "Videotex:"
host_says "host: sends the mosaic art page"
sleep 0.8
import -window "$w" videotex.png
for colour in 255,0,0 0,255,0 255,255,0 0,0,255 0,0,128 255,0,255 255,255,255; do
  has_colour videotex.png "$colour" || fail "the mosaic page shows no ($colour)"
done
if [ -n "${ZEL_VIDEOTEX_PICTURE:-}" ]; then cp videotex.png "$ZEL_VIDEOTEX_PICTURE"; fi
xdotool windowfocus --sync "$w"
xdotool type "2"
host_says "host: sends the text colours page"
xdotool type "7"
host_says "host: no such page"
stop

# --- 5250
start --5250 "5250-Quelon:"
host_says "host: sends the sign-on screen"
sleep 0.8
import -window "$w" signon.png
# Green on black: the labels in the normal colour, the title white.
for colour in 0,255,0 255,255,255 0,0,0; do
  has_colour signon.png "$colour" || fail "the sign-on shows no ($colour)"
done
if [ -n "${ZEL_5250_PICTURE:-}" ]; then cp signon.png "$ZEL_5250_PICTURE"; fi
xdotool windowfocus --sync "$w"
xdotool type "guest"
xdotool key Tab
xdotool type "demo"
xdotool key Control_R
host_says "host: signed on as guest"
xdotool type "1"
xdotool key Control_R
host_says 'message: transmit <ESC><CR>'
stop
echo "the Videotex page showed every mosaic colour and its keys chose pages; the 5250 signed on by the keys"

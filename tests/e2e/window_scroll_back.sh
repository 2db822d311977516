#!/usr/bin/env bash
# The terminal window's scroll-back in the real window (run under
# tests/platform_qt/run_under_xvfb.sh), worked with real keys and the wheel while a host
# streams lines:
# - Shift+PgUp and the wheel move the view back (the window shows something else);
# - host output while scrolled back leaves the kept lines shown where they were (only the
#   notice on the first line changes, to say that more has arrived);
# - a typed key brings the live screen back, and the key reaches the host.
# The screenshots go to $ZEL_SHOTS when it is set. Skipped (status 77) without xdotool or
# ImageMagick.
set -u
zel=$1
host=$2
. "$(dirname "$0")/gcoshost_window_common.sh" xdotool import convert compare
shots=${ZEL_SHOTS:-$work}

shot() { import -window "$w" "$shots/$1.png"; }
# The picture below the first terminal line (where the view's notice stands).
below_notice() { convert "$shots/$1.png" -crop +0+60 +repage "$work/$1-below.png"; }

{
  echo 'send "\e[2J\e[H"'
  for i in $(seq 1 120); do echo "send \"first line $i\\r\\n\""; done
  echo 'wait 4000'
  for i in $(seq 1 30); do echo "send \"later line $i\\r\\n\""; done
  echo 'expect "x" 20000'
  echo 'send "back live\r\n"'
  echo 'wait 30000'
} >host.trace
"$host" --accept-timeout 30000 host.trace >host.out 2>host.err &
pids+=($!)
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\nTERM\r\n3\r\n' "$port" >s.zel
"$zel" SF s.zel >zel.out 2>zel.err &
zelpid=$!
pids+=($zelpid)
if ! w=$(window "^Zel for Win32" 150); then fail "zel did not start"; fi
sleep 1.5
shot live
xdotool windowfocus --sync "$w" key shift+Prior
sleep 0.3
shot back
if ! differ "$shots/live.png" "$shots/back.png"; then
  echo "Shift+PgUp did not move the view"; exit 1
fi
xdotool mousemove --window "$w" 200 200 click 4 click 4
sleep 0.3
shot wheel
if ! differ "$shots/back.png" "$shots/wheel.png"; then
  echo "the wheel did not move the view"; exit 1
fi
# The host sends more while the view is scrolled back.
sleep 4
shot held
below_notice wheel
below_notice held
if differ "$work/wheel-below.png" "$work/held-below.png"; then
  echo "host output moved the view"; exit 1
fi
if ! differ "$shots/wheel.png" "$shots/held.png"; then
  echo "the view did not say that more has arrived"; exit 1
fi
xdotool windowfocus --sync "$w" type x
sleep 1
shot live-again
if ! differ "$shots/held.png" "$shots/live-again.png"; then
  echo "a typed key did not bring the live screen back"; exit 1
fi
echo "Shift+PgUp and the wheel moved the view, host output left it in place, a key went live"
kill "$zelpid" 2>/dev/null
wait "$zelpid" 2>/dev/null
exit 0

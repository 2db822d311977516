#!/usr/bin/env bash
# The scroll-back window in the real window (run under tests/platform_qt/run_under_xvfb.sh):
# opened from the Settings menu ("&Show scrollback window") while a host streams lines, it
# stands beside the terminal window and fills with the lines as they arrive, while the
# terminal goes on painting; its find dialog finds a line. The screenshots go to $ZEL_SHOTS
# when it is set. Skipped (status 77) without xdotool or ImageMagick.
set -u
zel=$1
host=$2
. "$(dirname "$0")/gcoshost_window_common.sh" xdotool import convert compare
shots=${ZEL_SHOTS:-$work}

{
  echo 'send "\e[2J\e[H"'
  echo 'wait 3000'
  for i in $(seq 1 40); do echo "send \"streamed line $i\\r\\n\""; echo 'wait 100'; done
  echo 'send "the needle line\r\n"'
  for i in $(seq 41 60); do echo "send \"streamed line $i\\r\\n\""; done
  echo 'wait 30000'
} >host.trace
"$host" --accept-timeout 30000 host.trace >host.out 2>host.err &
pids+=($!)
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\nTERM\r\n3\r\n' "$port" >s.zel
"$zel" SF s.zel >zel.out 2>zel.err &
pids+=($!)
if ! w=$(window "^Zel for Win32" 150); then fail "zel did not start"; fi
sleep 1
# The Settings menu, then its "&Show scrollback window".
# A busy machine may map the menu late: the menu is asked for again, three times at most.
sb=""
for _ in 1 2 3; do
  xdotool windowfocus --sync "$w" mousemove --window "$w" 105 8 click 1
  sleep 0.5
  import -window root "$shots/menu.png"
  xdotool key s
  sb=$(window "^Scroll back window" 30) && break
  xdotool key Escape
done
[ -n "$sb" ] || fail "the scroll-back window did not open"
sleep 1
import -window root "$shots/early.png"
import -window "$w" "$shots/terminal-early.png"
sleep 4
import -window root "$shots/streamed.png"
import -window "$w" "$shots/terminal-late.png"
if ! differ "$shots/terminal-early.png" "$shots/terminal-late.png"; then
  fail "the terminal window stopped painting while the scroll-back window was open"
fi
if ! differ "$shots/early.png" "$shots/streamed.png"; then
  fail "no lines arrived in the scroll-back window"
fi
# Search: the find dialog selects the line that holds the text.
xdotool windowfocus --sync "$sb" key alt+s
if ! find=$(window "^Find$" 50); then fail "the find dialog did not open"; fi
xdotool windowfocus --sync "$find" type needle
xdotool windowfocus --sync "$find" key Return
sleep 0.5
import -window "$sb" "$shots/found.png"
# Find next again: nothing below the selected line, "Text not found".
xdotool windowfocus --sync "$find" key Return
if ! window "^Scroll back window$" 1 >/dev/null; then fail "the window went away"; fi
sleep 0.5
import -window root "$shots/not-found.png"
# Escape clicks "Close": the window goes, and the terminal window is still there and working.
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$sb" key Escape
for _ in $(seq 1 30); do window "^Scroll back window$" 1 >/dev/null || break; sleep 0.1; done
if window "^Scroll back window$" 1 >/dev/null; then fail "Close left the window"; fi
kill -0 "${pids[1]}" 2>/dev/null || fail "zel ended with the scroll-back window"
import -window "$w" "$shots/closed.png"
echo "the scroll-back window opened from the menu, filled while the host streamed, searched"

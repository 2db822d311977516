#!/usr/bin/env bash
# On-screen buttons in the real window (run under tests/platform_qt/run_under_xvfb.sh), worked
# as a user works them through the X server's XTest extension (xdotool): a buttons file with
# a 3D, a flat, an icon, a bitmap and an invisible button is loaded at the start; each face is
# looked for in the window's pixels; a click on a button and the Alt keys send their lines to
# the scripted host; the design form, opened by a right click, renames a button and switches
# the select-buttons mode on, in which a drag moves another button; the form switches it off
# again, and the buttons file written at the end of the session shows the new name and place. With ZEL_BUTTONS_PICTURE set, the
# window with its buttons is saved there (docs/buttons.png is made so).
# Skipped (status 77) without xdotool or ImageMagick's import.
set -u
zel=$1
host=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in xdotool import python3; do
  if ! command -v "$tool" >/dev/null; then echo "$tool is missing: skipped"; exit 77; fi
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }
host_got() {
  for _ in $(seq 1 100); do grep -qF -- "$1" host.err && return 0; sleep 0.1; done
  fail "the host never got: $1"
}
# The window of the Button design form, waiting up to ten seconds for it.
design_form() {
  local id
  for _ in $(seq 1 100); do
    id=$(xdotool search --name "^Button design$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
shot() { import -window "$w" -depth 8 "ppm:$work/shot.ppm"; }
# The centre of the part of the window in the colour $1 (R,G,B) into x and y; fails when
# there is none ($2 names it).
spot() {
  local at
  shot
  at=$(python3 "$here/find_colour.py" "$work/shot.ppm" "$1") || fail "no $2 in the window"
  read -r x y <<<"$at"
}

# A small 24-bit bitmap: red on the left, blue on the right.
python3 - <<'EOF'
import struct
w, h = 64, 32
rows = b""
for y in range(h):
    row = b"".join(b"\x00\x00\xff" if x < w // 2 else b"\xff\x00\x00" for x in range(w))
    rows += row
size = 54 + len(rows)
header = b"BM" + struct.pack("<IHHI", size, 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
open("face.bmp", "wb").write(header + info + rows)
EOF

# One group of the buttons file: text, left, right, top, bottom (relative to the terminal
# lines from 1001 on; 1002 is the status line), flags, colour, Alt letter, more lines, script lines.
group() {
  printf '01%s\r\n02\r\n03%s\r\n04%s\r\n05%s\r\n06%s\r\n07%s\r\n08%s\r\n' "$1" "$2" "$3" "$4" \
    "$5" "$6" "$7"
  [ -n "$8" ] && printf '09%s\r\n' "$8"
  [ -n "$9" ] && printf '%s\r\n' "$9"
  printf '90\r\n'
  shift 9
  for line in "$@"; do printf '91%s\r\n' "$line"; done
  printf '99\r\n'
}
{
  printf 'TP-BUTTONSFILE\r\n'
  group "Hello" 1 12 1003 1004 33 65535 "" "" "SENDCR hello"           # 3D, yellow
  group "Flat" 15 26 1003 1004 545 16711935 F "" "SENDCR flat"        # flat, magenta
  group "Zel" 29 34 1003 1006 66 12632256 "" "10ZEL_1"                 # icon, text below
  group "Picture" 37 48 1003 1004 2049 12632256 "" "10face.bmp"        # bitmap, text inside
  group "Hidden" 51 55 1003 1003 128 12632256 I "" "SENDCR invisible"  # invisible
} >demo.but

cat >host.trace <<'EOF'
send "Buttons demo\r\n"
expect "hello\r" 30000
expect "flat\r" 30000
expect "invisible\r" 30000
expect "hello\r" 60000
wait 30000
EOF
"$host" --verbose --accept-timeout 30000 host.trace >host.out 2>host.err &
pids+=($!)
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
# The settings name the buttons file and save the buttons at the end of the session.
printf '7\r\nTERM\r\n6\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\nRECT\r\nTRUE\r\ndemo.but\r\n' \
  "$port" >demo.zel

"$zel" demo.zel >zel.out 2>zel.err &
zelpid=$!
pids+=($zelpid)
w=
for _ in $(seq 1 150); do
  w=$(xdotool search --name "^Zel for Win32" 2>/dev/null | head -n 1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || fail "no window"
host_got "line 2"  # the greeting went out
sleep 1
xdotool windowfocus --sync "$w"
if [ -n "${ZEL_BUTTONS_PICTURE:-}" ]; then import -window "$w" "$ZEL_BUTTONS_PICTURE"; fi

# Each face is drawn: the yellow 3D face, the magenta flat one, the icon's dark blue tile, both
# halves of the bitmap.
spot 255,255,0 "3D face"
hx=$x hy=$y
spot 255,0,255 "flat face"
fx=$x fy=$y
spot 0,0,128 "icon"
spot 255,0,0 "bitmap's left half"
spot 0,0,255 "bitmap's right half"

# A click on the 3D button sends its line; the Alt keys press theirs, the invisible one too.
xdotool mousemove --window "$w" "$hx" "$hy" click 1
host_got "line 3"
xdotool key alt+f
host_got "line 4"
xdotool key alt+i
host_got "line 5"

# A right click opens the design form: the flat button is renamed, its Alt key made R, and
# "continue selecting buttons" switched on.
xdotool mousemove --window "$w" "$fx" "$fy" click 3
form=$(design_form) || fail "a right click opened no design form"
xdotool windowfocus --sync "$form"
xdotool key ctrl+a
xdotool type --delay 20 "Renamed"
xdotool key Tab
xdotool type "r"
# A check box's shortcut clicks it after a moment (shown pressed meanwhile).
xdotool key alt+o
sleep 0.5
xdotool key Return
sleep 1

# In the select-buttons mode a drag moves the 3D button three cells down and to the right.
xdotool windowfocus --sync "$w"
spot 255,255,0 "3D face in the select-buttons mode"
hx=$x hy=$y
xdotool mousemove --window "$w" "$hx" "$hy" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$w" $((hx + step * 12)) $((hy + step * 8))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
spot 255,255,0 "3D face after the drag"
nx=$x ny=$y
[ $((nx - hx)) -gt 40 ] && [ $((ny - hy)) -gt 20 ] ||
  fail "the drag moved nothing ($hx,$hy to $nx,$ny)"

# A click in the mode opens the form again; "continue selecting" off leaves the mode.
xdotool mousemove --window "$w" "$nx" "$ny" click 1
form=$(design_form) || fail "a click in the select-buttons mode opened no design form"
xdotool windowfocus --sync "$form"
xdotool key alt+o
sleep 0.5
xdotool key Return
sleep 0.5

# Out of the mode, a click runs the button again.
xdotool windowfocus --sync "$w"
spot 255,255,0 "3D face after the mode"
xdotool mousemove --window "$w" "$x" "$y" click 1
host_got "line 6"

kill -TERM "$zelpid"
for _ in $(seq 1 100); do kill -0 "$zelpid" 2>/dev/null || break; sleep 0.1; done
wait "$zelpid"
status=$?
[ "$status" -eq 0 ] || fail "zel ended with $status"
# The buttons written at the end: the new name, the 3D button on its new cells.
grep -q $'^01&Renamed\r$' demo.but || fail "the form did not rename the button: $(cat demo.but)"
python3 - demo.but <<'EOF' || fail "the 3D button is not on new cells: $(cat demo.but)"
import sys
lines = open(sys.argv[1], "rb").read().decode("latin-1").split("\r\n")
at = lines.index("01Hello")
left, top = int(lines[at + 2][2:]), int(lines[at + 4][2:])
sys.exit(0 if left > 1 and top > 1003 else 1)
EOF
echo "in the real window every face was drawn, a click and the Alt keys ran the buttons, the"
echo "design form renamed one and switched the select-buttons mode, in which a drag moved another"

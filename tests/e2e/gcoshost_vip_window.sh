#!/usr/bin/env bash
# The real program in a real window (run under tests/platform_qt/run_under_xvfb.sh) as a
# VIP7800 on the demo GCOS host, worked from the keyboard as a user works it (xdotool types
# into the window): the sign-on form, the menu, and the order form, its fields filled with
# AutoTab and Tab between them, one of them mended with the cursor keys, Delete and insert mode, then
# Transmit. The host's log shows what each transmit carried. With ZEL_VIP_PICTURE set, the
# filled order form is saved there (docs/vip7800_form.png is made so).
# Skipped (status 77) without xdotool or ImageMagick's import.
set -u
zel=$1
host=$2
. "$(dirname "$0")/gcoshost_window_common.sh" xdotool import

"$host" --vip7800 --port 0 --once --accept-timeout 30000 --zel-settings gcos.zel --verbose \
  >host.out 2>host.err &
hostpid=$!
pids+=($hostpid)
for _ in $(seq 1 50); do [ -s gcos.zel ] && break; sleep 0.1; done

"$zel" gcos.zel >zel.out 2>zel.err &
zelpid=$!
pids+=($zelpid)
w=
for _ in $(seq 1 150); do
  w=$(xdotool search --name "^Zel for Win32 Vip7800:" 2>/dev/null | head -n 1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || fail "no VIP7800 window"
host_says "host: sent the sign-on form"
sleep 0.3
xdotool windowfocus --sync "$w"

# The sign-on: user name, Tab to the password, Transmit (Insert).
xdotool type "clerk"
xdotool key Tab
xdotool type "demo"
xdotool key Insert
host_says 'message: transmit of 2 fields: "clerk" <HT> "demo" <EOT>'
host_says "host: sent the menu"
sleep 0.3
# The menu: the choice, then the keypad's Enter transmits too.
xdotool type "1"
xdotool key KP_Enter
host_says "host: sent the order form"
sleep 0.3

# The order form, typed without pauses: AutoTab (on by default) takes a full field on to the
# next, Tab the others; the reference is mended: "by the keys" becomes "by keys" (Left to the
# "t", Delete four times) and then "by all keys" (insert mode, Alt+Insert).
xdotool type --delay 0 "004711"
xdotool type --delay 0 "A100"
xdotool type --delay 0 "12"
xdotool key Tab
xdotool type --delay 0 "by the keys"
xdotool key Left Left Left Left Left Left Left Left
xdotool key Delete Delete Delete Delete
xdotool key alt+Insert
xdotool type --delay 0 "all "
xdotool key alt+Insert
sleep 0.5
if [ -n "${ZEL_VIP_PICTURE:-}" ]; then import -window "$w" "$ZEL_VIP_PICTURE"; fi
grep -q "transmit of 4" host.err && fail "the order form went to the host before Transmit"
xdotool key Insert
host_says 'message: transmit of 4 fields: "004711" <US> "A100" <US> " 12" <HT> "by all keys" <EOT>'
host_says "host: order 100001 placed"
! grep -q "not understood" host.err || fail "a key reached the host in FORM state"

kill -TERM "$zelpid"
for _ in $(seq 1 100); do kill -0 "$zelpid" 2>/dev/null || break; sleep 0.1; done
wait "$zelpid"
status=$?
[ "$status" -eq 0 ] || fail "zel ended with $status"
wait "$hostpid"
echo "in the real window the keys signed on, chose order entry, filled and mended the order form and transmitted it; the host placed the order"

#!/usr/bin/env bash
# An unattended run that works the demo GCOS host's VIP7800 forms with a script: it signs
# on, chooses order entry, fills the order form's fields with MOVETO and typed text and
# transmits it; the host refuses a quantity of 0 (the script reads the message on the form
# and corrects the field), then places the order; PF3 goes back to the menu, and the script
# disconnects (a sign-off would have the host close the line, and Zel open it again).
# The host's log shows what each transmit carried, field by field, and is checked here.
set -u
zel=$1
host=$2
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

cat >order.scr <<'SCRIPT'
-- sign on
wait for "sign on"
moveto 32 11
send clerk
moveto 32 13
send demo
sendcomm xmit
wait for "main menu"
moveto 32 13
send 1
sendcomm xmit
-- the order form: customer, item, quantity (a dim field), reference
wait for "order entry"
moveto 24 4
send 004711
moveto 24 6
send A100
moveto 24 8
send 0
moveto 24 10
send e2e order
sendcomm xmit
wait for "quantity must be"
moveto 24 8
send 12
sendcomm xmit
wait for "order confirmed"
sendcomm pf3
wait for "main menu"
disconnect
SCRIPT

"$host" --vip7800 --port 0 --once --accept-timeout 30000 --zel-settings gcos.zel --verbose \
  >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s gcos.zel ] && break; sleep 0.1; done

timeout 60 "$zel" HEADLESS SF gcos.zel order.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"
host_status=$?
hostpid=
fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }
[ "$status" -eq 0 ] || fail "zel exited with $status"
[ "$host_status" -eq 0 ] || fail "the host ended with $host_status"
expect() { grep -qF -- "$1" host.err || fail "the host's log lacks: $1"; }
expect 'message: identification <ESC>[y7800    C'
expect 'message: transmit of 2 fields: "clerk" <HT> "demo" <EOT>'
expect 'message: transmit of 1 field: "1" <EOT>'
# The dim quantity goes right-aligned; an HT follows a field with trailing blanks, a US one
# filled to its end.
expect 'message: transmit of 4 fields: "004711" <US> "A100" <US> "  0" <HT> "e2e order" <EOT>'
expect 'host: refused: Quantity must be a number from 1 to 999'
expect 'message: transmit of 4 fields: "004711" <US> "A100" <US> " 12" <HT> "e2e order" <EOT>'
expect 'host: order 100001 placed'
expect 'message: PF3 <ESC>6'
expect 'host: sent the menu'
# One beep: the host's bell with its refusal. Nothing the script typed met a protected cell
# or a locked keyboard.
[ "$(grep -c '^beep' zel.err)" -eq 1 ] || fail "zel beeped $(grep -c '^beep' zel.err) times, not once"
echo "the script signed on, filled and transmitted the order form, corrected the field the host refused, and went back to the menu"

#!/usr/bin/env bash
# Keys a script presses by name on the VIP7800 do what the keys do, in unattended runs:
# - against the demo GCOS host, which keeps the keyboard locked for a while after each form
#   (a busy host): PF3 on the sign-on form while it is locked reaches the host with its EOT,
#   without a beep; and the host's settings file, which names no AutoTab, is written back
#   with AUTOTAB (AutoTab is on unless a file turns it off);
# - against the scripted test host, which puts the terminal into BLCK state: XMIT sends CR,
#   as the Insert key does there.
set -u
zel=$1
gcoshost=$2
testhost=$3
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }
# Runs Zel unattended on a settings file and a script, then waits for the host to end; both
# must end well (the host's failure with its own words).
run_against_host() {
  timeout 60 "$zel" HEADLESS SF "$1" "$2" >zel.out 2>zel.err
  local status=$?
  wait "$hostpid"
  local host_status=$?
  hostpid=
  [ "$status" -eq 0 ] || fail "zel exited with $status"
  [ "$host_status" -eq 0 ] || fail "$3 ($host_status)"
}

# --- PF3 while the demo host keeps the keyboard locked
cat >signoff.scr <<'SCRIPT'
wait for "sign on"
sendcomm pf3
wait for "goodbye"
disconnect
SCRIPT
"$gcoshost" --vip7800 --port 0 --once --accept-timeout 30000 --zel-settings gcos.zel \
  --unlock-delay 3000 --verbose >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s gcos.zel ] && break; sleep 0.1; done
grep -q AUTOTAB gcos.zel && fail "the demo host's settings file names AutoTab already"
run_against_host gcos.zel signoff.scr "the host ended badly"
grep -qF 'message: PF3 <ESC>6' host.err || fail "the host did not get PF3"
grep -qF 'host: the terminal sends while its keyboard is locked' host.err ||
  fail "PF3 came after the keyboard was unlocked"
# What arrived, in the pieces the host read it in, joined: PF3 and its EOT.
received=$(sed -n 's/^zel-gcoshost: received: //p' host.err | tr -d '\n')
case "$received" in
  *'<ESC>6<EOT>'*) ;;
  *) fail "PF3 came without its EOT: $received" ;;
esac
[ "$(grep -c '^beep' zel.err)" -eq 0 ] || fail "zel beeped $(grep -c '^beep' zel.err) times"
tr -d '\r' <gcos.zel | grep -qx AUTOTAB || fail "gcos.zel was written back without AUTOTAB"
tr -d '\r' <gcos.zel | grep -qx NOAUTOTAB && fail "gcos.zel was written back with NOAUTOTAB"

# --- XMIT by name in BLCK state
cat >host.trace <<'TRACE'
send "\e`\e[Fblock state"
expect "\r" 5000
send "\e[E got CR"
expect "bye\r" 5000
wait 300
TRACE
cat >block.scr <<'SCRIPT'
wait for "block state"
sendcomm xmit
wait for "got CR"
sendcr bye
disconnect
SCRIPT
"$testhost" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nTERM\r\n2\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >block.zel
run_against_host block.zel block.scr "the host did not get CR from XMIT"

echo "PF3 by name reached the locked demo host with its EOT, AUTOTAB was written back, and"
echo "XMIT by name in BLCK state sent CR"

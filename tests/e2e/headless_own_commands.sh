#!/usr/bin/env bash
# The user's own commands and keys against the scripted test host, in unattended runs: a host
# that leaves the parser in the middle of a sequence (VIP7800 ESC f, DKU7102 CSI, VT52 ESC Y),
# in a type without escape sequences (TTY) or in its print mode cannot cut, eat, draw or print
# the script's DISCONNECT, which ends the run at once; and a script that sends 2,000 lines of
# 64 bytes to a host that greets after 3 s gets every line to it, in order. The time each run
# took is printed.
set -u
zel=$1
host=$2
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }

# Starts the host on a trace; the settings file for it gets the extra lines given.
start_host() {
  # The last host's port must not be read before the new host has written its own.
  rm -f host.out
  "$host" "$1" >host.out 2>host.err &
  hostpid=$!
  for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
  port=$(head -n 1 host.out)
  printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n%s' "$port" "$2" >run.zel
}
stop_host() {
  kill "$hostpid" 2>/dev/null
  wait "$hostpid" 2>/dev/null
  hostpid=
}
now_ms() { date +%s%3N; }

# A hostile host: the greeting, then a sequence it never ends (or its print mode), then 20 s of
# silence. The script's DISCONNECT follows the greeting.
printf 'wait for ready\r\ndisconnect\r\n' >disc.scr
for attack in 'VIP7800 ESC f:2:\ef' 'DKU7102 CSI:4:\e[12;' 'VT52 ESC Y:5:\eY' 'TTY:7:' \
  'VT100 print mode:6:\e[5iprinted\r\n'; do
  name=${attack%%:*}
  rest=${attack#*:}
  type=${rest%%:*}
  bytes=${rest#*:}
  # Half a second first, so that the script's WAIT is in force before the host's bytes come.
  printf 'wait 500\nsend "ready\\r\\n%s"\nwait 20000\n' "$bytes" >attack.trace
  start_host attack.trace "$(printf 'TERM\r\n%s\r\nPTRTOFILE\r\n' "$type")"
  rm -f Print.fil
  started=$(now_ms)
  timeout 30 "$zel" HEADLESS SF run.zel disc.scr >zel.out 2>zel.err
  status=$?
  took=$(($(now_ms) - started))
  stop_host
  [ "$status" -eq 0 ] || fail "$name: zel exited with $status"
  [ "$took" -lt 3500 ] || fail "$name: DISCONNECT took $took ms"
  if [ -e Print.fil ]; then
    ! grep -q '%' Print.fil || fail "$name: the command was printed: $(od -c Print.fil | head)"
  fi
  echo "$name: DISCONNECT ended the run $((took - 500)) ms after the host's bytes"
done
grep -q printed Print.fil || fail "the host's print line is missing: $(ls)"

# 2,000 lines of 64 bytes (63 and the Return key's CR) to a host that greets after 3 s.
: >many.scr
: >many.trace
printf 'wait 3000\nsend "Welcome\\r\\n"\n' >many.trace
for n in $(seq 0 1999); do
  line=$(printf 'line %04d %053d' "$n" 0)
  printf 'sendcr %s\r\n' "$line" >>many.scr
  printf 'expect "%s\\r" 10000\n' "$line" >>many.trace
done
printf 'disconnect\r\n' >>many.scr
printf 'wait 300\n' >>many.trace
start_host many.trace ""
started=$(now_ms)
timeout 60 "$zel" HEADLESS SF run.zel many.scr >zel.out 2>zel.err
status=$?
took=$(($(now_ms) - started))
wait "$hostpid"
host_status=$?
hostpid=
[ "$status" -eq 0 ] || fail "the run of 2,000 lines exited with $status"
[ "$host_status" -eq 0 ] || fail "the host did not get every line ($host_status)"
echo "2,000 lines of 64 bytes reached a host that greeted after 3 s; the run took $took ms"

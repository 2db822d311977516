#!/usr/bin/env bash
# Unattended runs of the real program against hosts that try to freeze it or to make it grow
# without end: a VIP7800 host that asks for its form again and again and reads nothing (the
# run is ended meanwhile by SIGTERM), cursor reports asked for 20 times a second and in a
# burst of 3000, screen prints without a printer, upload requests while the user's script
# runs, a megabyte of DKU type switches and of VT100 column flips, a print job that never
# ends, a Telnet subnegotiation of option 255 and OPENFILE APPEND of a missing file. For each:
# what reached the host, and how long the program took.
set -u
zel=$1
host=$2
work=$(mktemp -d)
hostpid=
zelpid=
cleanup() {
  [ -n "$hostpid" ] && kill "$hostpid" 2>/dev/null
  [ -n "$zelpid" ] && kill -KILL "$zelpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
# No printer anywhere: the screen prints fail at once.
export CUPS_SERVER=127.0.0.1:1
# A build with the sanitizers (a debug build) takes a few times as long for the floods.
slow=1
if ldd "$zel" 2>/dev/null | grep -q libasan; then slow=4; fi

fail() {
  echo "$*"
  echo "--- zel:"; tail -n 20 zel.err
  echo "--- host:"; tail -c 2000 host.err
  exit 1
}
now_ms() { date +%s%3N; }

# Starts the host on a trace with more options; sets $port and writes run.zel for it and the
# terminal type given first (further settings lines follow).
start_host() {
  local type=$1
  shift
  rm -f host.out
  "$host" "$@" >host.out 2>host.err &
  hostpid=$!
  for _ in $(seq 1 100); do [ -s host.out ] && break; sleep 0.1; done
  port=$(head -n 1 host.out)
  printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\nTERM\r\n%s\r\n' "$port" "$type" \
    >run.zel
}
finish_host() {
  wait "$hostpid"
  host_status=$?
  hostpid=
}
# Runs zel unattended on run.zel with the script given (at most 60 s) and waits for the host;
# sets $status, $took (in ms) and $host_status.
run_zel() {
  local start
  start=$(now_ms)
  timeout $((60 * slow)) "$zel" HEADLESS SF run.zel "$@" >zel.out 2>zel.err
  status=$?
  took=$(($(now_ms) - start))
  finish_host
}
# Sends SIGTERM to the running zel; sets $took, the milliseconds it took to end (9999: it did
# not end within 10 s and was killed), and $zel_status.
terminate_zel() {
  local start
  start=$(now_ms)
  kill -TERM "$zelpid"
  for _ in $(seq 1 200); do
    kill -0 "$zelpid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$zelpid" 2>/dev/null; then
    kill -KILL "$zelpid"
    wait "$zelpid" 2>/dev/null
    zelpid=
    took=9999
    zel_status=137
    return
  fi
  wait "$zelpid"
  zel_status=$?
  zelpid=
  took=$(($(now_ms) - start))
}
# The memory the running zel holds, in kB.
zel_rss() { awk '/^VmRSS/ { print $2 }' "/proc/$zelpid/status"; }

# ---- A form transmitted again and again to a host that reads nothing; SIGTERM meanwhile.
{
  printf 'send "\\e`\\e[h"\n'
  for line in $(seq 1 24); do
    at=$(printf '\\ef\\x20\\x%02x' $((line + 31)))
    printf 'send "%s\\esU%s%s"\n' "$at" "$at" "$(printf 'X%.0s' $(seq 1 79))"
  done
  printf 'repeat 5000 "\\ei"\nstopreading 30000\n'
} >transmit.trace
start_host 2 --receive-buffer 4096 transmit.trace
"$zel" HEADLESS SF run.zel >zel.out 2>zel.err &
zelpid=$!
sleep 4
kill -0 "$zelpid" 2>/dev/null || fail "zel ended by itself against the host that reads nothing"
rss=$(zel_rss)
[ "$rss" -lt 400000 ] || fail "zel holds $rss kB while it waits for the host"
terminate_zel
kill "$hostpid" 2>/dev/null
finish_host
[ "$took" -lt 1000 ] || fail "zel took $took ms to end after SIGTERM during the transmits"
[ "$zel_status" -eq 0 ] || fail "zel exited with $zel_status after SIGTERM"
unsent=$(sed -n 's/.*Cannot write to output queue: \([0-9]*\) bytes not sent.*/\1/p' zel.err |
  tail -n 1)
[ -n "$unsent" ] || fail "zel did not say what the host left unread"
[ "$unsent" -le $(((4 << 20) + (64 << 10))) ] || fail "zel queued $unsent bytes for the host"
echo "transmits to a host that reads nothing: $rss kB held, ended $took ms after SIGTERM," \
  "$unsent bytes given up"

# ---- Cursor reports 20 times a second while the user's script types; a burst of 3000; SIGTERM.
{
  printf 'send "go\\r\\n"\n'
  for _ in $(seq 1 20); do printf 'send "\\en"\nwait 50\n'; done
  printf 'expect "typed\\r" 300\n'
  for _ in $(seq 1 20); do printf 'send "\\en"\nwait 50\n'; done
  printf 'expectcount 8 "\\ef" 1000\n'
  printf 'repeat 3000 "\\en"\nwait 20000\n'
} >reports.trace
printf 'wait for go\nsendcr typed\n' >typed.scr
start_host 2 --verbose reports.trace
"$zel" HEADLESS SF run.zel typed.scr >zel.out 2>zel.err &
zelpid=$!
# The burst of 3000 is sent, and the host waits.
for _ in $(seq 1 100); do grep -q "line 85" host.err 2>/dev/null && break; sleep 0.1; done
sleep 1
terminate_zel
kill "$hostpid" 2>/dev/null
finish_host
grep -q "line 8[45]" host.err || fail "the typed line or the answers did not reach the host in time"
[ "$took" -lt 1000 ] || fail "zel took $took ms to end after SIGTERM during 3000 cursor reports"
[ "$zel_status" -eq 0 ] || fail "zel exited with $zel_status after SIGTERM"
echo "cursor reports 20 a second: the typed line came through; after a burst of 3000," \
  "ended $took ms after SIGTERM"

# ---- 200 screen prints without a printer: told once, and nothing held.
printf 'repeat 200 "\\e[i"\nsend "after\\r\\n"\nexpect "seen\\r" 5000\nwait 500\n' >prints.trace
printf 'wait for after\nsendcr seen\nwait 3\ndisconnect\n' >prints.scr
start_host 6 prints.trace
run_zel prints.scr
[ "$host_status" -eq 0 ] || fail "the host's screen prints held the script ($host_status)"
[ "$status" -eq 0 ] || fail "zel exited with $status after the screen prints"
told=$(grep -c "were not printed" zel.err)
[ "$told" -eq 1 ] || fail "the failed screen prints were told $told times"
echo "200 screen prints without a printer: told once, the run took $took ms"

# ---- Upload requests while the user's script runs: it is not held.
echo data >up.txt
{
  printf 'send "go\\r\\n"\n'
  printf 'repeat 10 "\\e%%R up.txt\\x01"\n'
  printf 'expect "one\\r" 1000\nexpect "two\\r" 1000\nwait 300\n'
} >uploads.trace
printf 'wait for go\nsendcr one\nsendcr two\ndisconnect\n' >uploads.scr
start_host 6 uploads.trace
run_zel uploads.scr
[ "$host_status" -eq 0 ] || fail "the host's upload requests held the user's script ($host_status)"
[ "$status" -eq 0 ] || fail "zel exited with $status after the upload requests"
echo "10 upload requests: the user's script went on"

# ---- A megabyte of DKU type switches, and one of VT100 column flips.
for attack in "3 \\e[?=h\\e[?=l 75000" "6 \\e[?3h\\e[?3l 100000"; do
  read -r type bytes count <<<"$attack"
  printf 'repeat %s "%s"\nsend "\\r\\ndone\\r\\n"\nexpect "ok\\r" %s\nwait 300\n' \
    "$count" "$bytes" $((20000 * slow)) >switches.trace
  printf 'wait for done\nsendcr ok\ndisconnect\n' >switches.scr
  start_host "$type" switches.trace
  run_zel switches.scr
  [ "$host_status" -eq 0 ] || fail "the switches of type $type were not taken ($host_status)"
  [ "$status" -eq 0 ] || fail "zel exited with $status after the switches"
  [ "$took" -lt $((10000 * slow)) ] || fail "a megabyte of switches took $took ms"
  echo "a megabyte of switches on type $type: taken in $took ms"
done

# ---- A print job the host never ends: its time-out prints the last bytes, before the end.
printf 'send "\\e[5ithe last bytes\\r\\n"\nwait 30000\n' >printjob.trace
start_host 6 printjob.trace
printf 'PTRTOFILE\r\n' >>run.zel
"$zel" HEADLESS SF run.zel >zel.out 2>zel.err &
zelpid=$!
sleep 12
printed=$(cat Print.fil 2>/dev/null)
terminate_zel
kill "$hostpid" 2>/dev/null
finish_host
rm -f Print.fil
[ "$printed" = "the last bytes"$'\r' ] ||
  fail "the unended job's last bytes were not printed by its time-out: <$printed>"
echo "an unended print job: its last bytes printed by the time-out"

# ---- OPENFILE APPEND of a missing file, from the host.
{
  printf 'send "\\e%% OPENFILE APPEND host.log\\x01\\e%% PUTFILE from the host\\x01"\n'
  printf 'send "\\e%% CLOSEFILE\\x01"\n'
} >append.trace
printf 'send "done\\r\\n"\nexpect "ok\\r" 5000\nwait 300\n' >>append.trace
printf 'wait for done\nsendcr ok\ndisconnect\n' >append.scr
start_host 6 append.trace
run_zel append.scr
[ "$(cat host.log 2>/dev/null)" = "from the host"$'\r' ] ||
  fail "OPENFILE APPEND did not make host.log"
echo "OPENFILE APPEND of a missing file: made"

# ---- A Telnet subnegotiation of option 255 (port 23, in a network namespace of the run's own).
printf 'send "A\\xff\\xfa\\xff\\xf0\\xff\\xff\\xff\\xf0BC\\r\\n"\nexpect "seen\\r" 5000\n' >telnet.trace
printf 'wait 300\n' >>telnet.trace
printf 'wait for ABC\nsendcr seen\ndisconnect\n' >telnet.scr
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n23\r\nTERM\r\n6\r\n' >telnet.zel
unshare -rn sh -c '
  ip link set lo up || exit 10
  "$1" --telnet --port 23 telnet.trace >host.out 2>host.err &
  host=$!
  for _ in $(seq 1 100); do [ -s host.out ] && break; sleep 0.1; done
  timeout 30 "$2" HEADLESS SF telnet.zel telnet.scr >zel.out 2>zel.err
  wait $host' sh "$host" "$zel"
status=$?
[ "$status" -ne 10 ] || fail "no network namespace for the Telnet host"
[ "$status" -eq 0 ] || fail "a subnegotiation of option 255 left data on the screen ($status)"
echo "a Telnet subnegotiation of option 255: nothing of it on the screen"

#!/usr/bin/env bash
# Unattended runs of the real program against hosts that misbehave on the line: one closes
# every connection at once for a while (Zel must try again less and less often, then get
# through), one stops reading while a script sends 2000 lines (every line must arrive), and
# one stops reading and then resets the connection (Zel must say how much was not sent).
set -u
zel=$1
host=$2
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

fail() { echo "$*"; echo "--- zel:"; tail -n 20 zel.err; echo "--- host:"; tail -c 2000 host.err; exit 1; }

# Starts the host on a trace with more options; sets $port and writes run.zel for it.
start_host() {
  rm -f host.out  # an earlier host's port must not be read for this one's
  "$host" "$@" >host.out 2>host.err &
  hostpid=$!
  for _ in $(seq 1 100); do [ -s host.out ] && break; sleep 0.1; done
  port=$(head -n 1 host.out)
  printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >run.zel
}

# The host closes each connection at once for 5 s. Reconnected at once and after 1 s and
# 2 s, Zel comes back after 4 s more, when the host takes it: a handful of connections,
# not hundreds.
cat >closing.trace <<'TRACE'
closeeach 5000 6
accept
send "back\r\n"
expect "ok\r" 5000
wait 300
TRACE
printf 'wait for back\nsendcr ok\ndisconnect\n' >closing.scr
start_host --verbose closing.trace
timeout 40 "$zel" HEADLESS SF run.zel closing.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"; host_status=$?; hostpid=
[ "$status" -eq 0 ] || fail "zel exited with $status against the closing host"
[ "$host_status" -eq 0 ] || fail "the closing host's dialogue failed ($host_status)"
grep -q "closed [1-6] connections at once" host.err || fail "the host saw: $(grep closed host.err)"

# The host stops reading for 3 s while the script sends 2000 lines of 72 characters, more
# than the system's buffers hold; then it reads them all, in order.
: >lines.scr
printf 'send "$ "\nstopreading 3000\n' >silent.trace
printf 'wait for $\n' >lines.scr
for i in $(seq 1 2000); do
  text=$(printf 'line %-66s' "$i" | tr ' ' x | sed 's/^linex/line /')
  printf 'sendcr %s\n' "$text" >>lines.scr
  printf 'expect "%s\\r" 20000\n' "$text" >>silent.trace
done
printf 'send "done\\r\\n"\nexpect "bye\\r" 5000\nwait 300\n' >>silent.trace
printf 'wait for done\nsendcr bye\ndisconnect\n' >>lines.scr
start_host --receive-buffer 4096 silent.trace
timeout 60 "$zel" HEADLESS SF run.zel lines.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"; host_status=$?; hostpid=
[ "$status" -eq 0 ] || fail "zel exited with $status against the silent host"
[ "$host_status" -eq 0 ] || fail "lines sent to the silent host were lost ($host_status)"
if grep -q "not sent" zel.err; then fail "output was given up"; fi

# The host stops reading and resets the connection with the script's lines still queued:
# Zel says how many bytes were not sent, and the run ends since nobody can pick a line.
printf 'send "$ "\nstopreading 1500\nreset\n' >reset.trace
start_host --receive-buffer 4096 reset.trace
timeout 30 "$zel" HEADLESS SF run.zel lines.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"; hostpid=
[ "$status" -ne 124 ] || fail "zel did not end after the reset"
grep -Eq "Cannot write to output queue: [0-9]+ bytes not sent" zel.err ||
  fail "zel did not say what was not sent"

echo "a closing host was tried again less and less often; 2000 lines reached a host that stopped reading; output lost in a reset was reported"

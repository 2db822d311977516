#!/usr/bin/env bash
# An unattended run whose script waits for text the host never shows (the host refuses the
# password): with a time limit (TIMEOUT) it ends at the limit, not never, with the limit's
# own exit status (4) and the last screen on standard error; its settings file is written
# as after any other end.
set -u
zel=$1
host=$2
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }

cat >host.trace <<'TRACE'
send "login: "
expect "guest\r" 5000
send "Password: "
expect "wrong\r" 5000
send "\r\nLogin incorrect\r\nlogin: "
wait 30000
TRACE
cat >login.scr <<'SCRIPT'
wait for login:
sendcr guest
wait for password:
sendcr wrong
wait for "$ "
sendcr exit
SCRIPT

"$host" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >host.zel

started=$(date +%s%N)
timeout 30 "$zel" HEADLESS TIMEOUT 3 SF host.zel login.scr >zel.out 2>zel.err
status=$?
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$status" -ne 124 ] || fail "the run did not end by itself within 30 s"
[ "$status" -eq 4 ] || fail "the run ended with $status, not the time limit's 4"
[ "$elapsed_ms" -ge 3000 ] || fail "the run ended after $elapsed_ms ms, before its limit"
[ "$elapsed_ms" -lt 8000 ] || fail "the run ended after $elapsed_ms ms, long after its limit"
grep -qx "Time limit reached: the run ended after 3 s. The screen:" zel.err ||
  fail "no time-limit line on standard error"
sed -n '/^Time limit reached/,$p' zel.err | grep -qx "Login incorrect" ||
  fail "the last screen is not on standard error"
sed -n '/^Time limit reached/,$p' zel.err | grep -qx "login: Password:" ||
  fail "the screen lacks the password prompt"
grep -qx "PORTNET" <(tr -d '\r' <host.zel) || fail "the settings file was not written back"

kill "$hostpid" 2>/dev/null; wait "$hostpid" 2>/dev/null
hostpid=

# The long form of the option, on a session without a script: a host that stays silent.
printf 'wait 30000\n' >silent.trace
rm -f host.out  # the first host's port must not be read for this one's
"$host" silent.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
timeout 30 "$zel" HEADLESS --timeout=2 HOST 127.0.0.1 PORT "$port" >zel2.out 2>zel2.err
status=$?
[ "$status" -eq 4 ] && grep -q "^Time limit reached: the run ended after 2 s" zel2.err ||
  fail "--timeout=2 ended with $status: $(cat zel2.err)"

# A limit that is no limit is refused at once.
timeout 10 "$zel" HEADLESS TIMEOUT 0 >zel3.out 2>zel3.err
status=$?
[ "$status" -eq 2 ] && grep -q "Error, illegal parameter : TIMEOUT 0" zel3.err ||
  fail "TIMEOUT 0 ended with $status: $(cat zel3.err)"
echo "a run waiting for a prompt that never came ended at its 3 s limit after $elapsed_ms ms"
echo "with status 4 and its screen on standard error; --timeout=2 ended a silent session"

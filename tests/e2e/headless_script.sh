#!/usr/bin/env bash
# An unattended run driven by a script file against the scripted test host: the script logs
# in, answers the prompts, keeps the host's lines with SAVE and PUTLINE, reads them back and
# tests them with IFCONTAIN and IFSEE, and disconnects. The host checks every answer, the
# files the script wrote are checked here, and a program start the host slips into its data
# is refused without asking anyone.
set -u
zel=$1
host=$2
work=$(mktemp -d)
hostpid=
trap '[ -n "$hostpid" ] && kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

cat >host.trace <<'TRACE'
send "\e%E touch host-was-here\x01"
send "login: "
expect "guest\r" 5000
send "Password: "
expect "secret\r" 5000
send "\e[2J\e[HWelcome guest\r\n$ "
expect "list\r" 5000
send "alpha\r\nbeta ERROR 42\r\ngamma\r\nEND\r\n$ "
expect "found error\r" 5000
expect "saw gamma\r" 5000
send "bye\r\n"
expect "exit\r" 5000
wait 300
TRACE
cat >login.scr <<'SCRIPT'
-- log in and answer the prompts
wait for login:
sendcr guest
wait for password:
sendcr secret
wait for welcome
-- keep what the host sends for the listing
save session.log
sendcr list
wait for end
nosave
-- the first and third lines of the screen into a file, then read back
openfile output lines.txt
putline1 trunc
putline3 trunc
closefile
openfile input lines.txt
getfile to first
getfile to second
closefile
ifcontain '&second' ERROR then sendcr found error else sendcr no error
ifsee gamma then sendcr saw gamma
ifnotsee nonsense then sendcr exit
disconnect
SCRIPT

"$host" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >run.zel

timeout 30 "$zel" HEADLESS SF run.zel login.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"
host_status=$?
hostpid=
fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }
[ "$status" -eq 0 ] || fail "zel exited with $status"
[ "$host_status" -eq 0 ] || fail "the host's dialogue failed ($host_status)"
[ ! -e host-was-here ] || fail "a program the host asked for was started unasked"
printf 'Welcome guest\r\nbeta ERROR 42\r\n' | cmp -s - lines.txt ||
  fail "lines.txt holds: $(od -c lines.txt | head)"
for line in alpha 'beta ERROR 42' gamma; do
  grep -q "^$line"$'\r'"\$" session.log || fail "session.log lacks '$line': $(od -c session.log | head)"
done

# A script line Zel cannot carry out ends an unattended run with status 3, at once rather
# than leaving it waiting for a user who is not there.
cat >quiet.trace <<'TRACE'
send "$ "
expect "before\r" 5000
wait 20000
TRACE
printf 'sendcr before\nfrobnicate the host\nsendcr after\n' >bad.scr
"$host" quiet.trace >quiet.out 2>quiet.err &
hostpid=$!
for _ in $(seq 1 100); do [ -s quiet.out ] && break; sleep 0.1; done
port=$(head -n 1 quiet.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >bad.zel
started=$(date +%s)
timeout 15 "$zel" HEADLESS SF bad.zel bad.scr >zel.out 2>zel.err
status=$?
kill "$hostpid" 2>/dev/null; wait "$hostpid" 2>/dev/null; hostpid=
[ "$status" -eq 3 ] || fail "a script with an illegal line ended with $status, not 3"
[ $(( $(date +%s) - started )) -lt 10 ] || fail "the run with an illegal script line did not end at once"

echo "the script logged in, kept and tested the host's lines and disconnected; the host's program start was refused; an illegal script line ended the run with status 3"

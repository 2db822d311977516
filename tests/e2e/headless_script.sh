#!/usr/bin/env bash
# An unattended run driven by a script file against the scripted test host: the script waits
# for each prompt, answers it and disconnects, the host checks every answer, and a program
# start the host slips into its data is refused without asking anyone.
set -u
zel=$1
host=$2
work=$(mktemp -d)
trap 'kill $hostpid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

cat >host.trace <<'TRACE'
send "\e%E touch host-was-here\x01"
send "login: "
expect "guest\r" 5000
send "Password: "
expect "secret\r" 5000
send "Welcome\r\n$ "
expect "exit\r" 5000
send "bye\r\n"
wait 300
TRACE
# The script is Windows-1252 text: key names stand between the guillemets 0xAB and 0xBB.
printf '%%W login:\r\n"guest\xabcr\xbb\r\n%%W password:\r\n"secret\xabcr\xbb\r\n%%W $\r\n"exit\xabcr\xbb\r\n%%Q\r\n' >login.scr

"$host" host.trace >host.out 2>host.err &
hostpid=$!
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >run.zel

timeout 30 "$zel" HEADLESS SF run.zel login.scr >zel.out 2>zel.err
status=$?
wait "$hostpid"
host_status=$?
if [ "$status" -ne 0 ]; then
  echo "zel exited with $status:"; cat zel.err; exit 1
fi
if [ "$host_status" -ne 0 ]; then
  echo "the host's dialogue failed ($host_status):"; cat host.err; exit 1
fi
if [ -e host-was-here ]; then
  echo "a program the host asked for was started unasked"; exit 1
fi
echo "the script logged in, answered every prompt and disconnected; the host's program start was refused"

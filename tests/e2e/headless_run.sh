#!/usr/bin/env bash
# Starts the real program unattended, lets it pump its events for a while, then ends it the
# way a desktop session does (SIGTERM closes the window): it must end cleanly with status 0.
set -u
zel=$1
work=$(mktemp -d)
cd "$work"

# COM1 is a pseudo-terminal of the test's own, never the machine's first serial port.
python3 -c 'import os, pty, time
master, slave = pty.openpty()
print(os.ttyname(slave), flush=True)
time.sleep(120)' >"$work/pty" &
ptyholder=$!
trap 'kill $ptyholder 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
ZEL_COM1=$(head -n 1 "$work/pty")
export ZEL_COM1

"$zel" HEADLESS C1 >"$work/out" 2>"$work/err" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  echo "zel ended by itself:"; cat "$work/err"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "zel did not end after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "zel exited with $status:"; cat "$work/err"; exit 1
fi
echo "zel ran headless and ended cleanly"

# Two copies on one settings file: the second prints the in-use message and ends without
# touching the file, which the first holds for its whole session.
printf '7\r\nTERM\r\n6\r\nNETHOST\r\nhost.example\r\n' >"$work/two.zel"
"$zel" HEADLESS SF two.zel >"$work/out4" 2>"$work/err4" &
first=$!
sleep 2
before=$(sha256sum <"$work/two.zel")
timeout 15 "$zel" HEADLESS two.zel >"$work/out5" 2>"$work/err5"
status=$?
after=$(sha256sum <"$work/two.zel")
kill -TERM "$first" 2>/dev/null
wait "$first"
first_status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
  echo "the second copy exited with $status"; cat "$work/err5"; exit 1
fi
if ! grep -q "Another Zel is probably already using the settings file" "$work/err5"; then
  echo "the second copy did not print the in-use message:"; cat "$work/err5"; exit 1
fi
if [ "$before" != "$after" ]; then
  echo "the second copy changed the settings file"; exit 1
fi
if [ "$first_status" -ne 0 ] || ! grep -q "host.example" "$work/two.zel"; then
  echo "the first copy ended with $first_status or lost its settings:"; cat "$work/err4"
  cat "$work/two.zel"; exit 1
fi
echo "a second copy on the same settings file was refused and left it unchanged"

# A settings file another program holds locked: the in-use message is printed, not shown,
# and the start-up failure gives a non-zero status without waiting for anyone.
touch "$work/ZelDeflt.zel"
flock "$work/ZelDeflt.zel" sleep 20 &
holder=$!
sleep 0.5
timeout 15 "$zel" HEADLESS >"$work/out2" 2>"$work/err2"
status=$?
kill "$holder" 2>/dev/null
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
  echo "zel on a settings file in use exited with $status"; cat "$work/err2"; exit 1
fi
if ! grep -q "Another Zel is probably already using the settings file" "$work/err2"; then
  echo "the in-use message was not printed:"; cat "$work/err2"; exit 1
fi
echo "zel refused a settings file in use and ended with status $status"

# A COM port whose device does not exist: the reason is printed, then the port dialog, which
# is cancelled unattended, and start-up fails with a non-zero status.
rm -f "$work/ZelDeflt.zel"
ZEL_COM1=/nonexistent/tty timeout 15 "$zel" HEADLESS C1 >"$work/out3" 2>"$work/err3"
status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
  echo "zel without a line exited with $status"; cat "$work/err3"; exit 1
fi
if ! grep -q "Cannot open Com1" "$work/err3" ||
   ! grep -q "/nonexistent/tty: No such file or directory" "$work/err3"; then
  echo "the reason the device did not open was not printed:"; cat "$work/err3"; exit 1
fi
if ! grep -q "Select communications port" "$work/err3"; then
  echo "the port dialog was not printed:"; cat "$work/err3"; exit 1
fi
echo "zel without a line said why, cancelled the port dialog and ended with $status"

# A first start: no settings file, nothing on the command line. The line is asked for at once
# (COM1, the test's pty, would open and never answer); unattended, nobody answers, and no
# settings file is left behind to name a line nobody chose.
timeout 15 "$zel" HEADLESS >"$work/out6" 2>"$work/err6"
status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || ! grep -q "Select communications port" "$work/err6"; then
  echo "a first start did not ask for the line ($status):"; cat "$work/err6"; exit 1
fi
if grep -q "Communication error" "$work/err6" || [ -e "$work/ZelDeflt.zel" ]; then
  echo "a first start tried a line or wrote settings:"; cat "$work/err6"; exit 1
fi
echo "a first start asked for the line"

# HOST on the command line selects the network line: a first start connects at once and sends
# nothing the user did not ask for (no CR to the login prompt); the line is kept, so the next
# start opens it directly; a CALL string reaches the host with its line end.
cat >"$work/listen.py" <<'PY'
import socket, sys, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(4)
print(server.getsockname()[1], flush=True)
kept = []
for n in range(1, int(sys.argv[2]) + 1):
    connection, _ = server.accept()
    kept.append(connection)
    connection.sendall(b"login: ")
    connection.settimeout(0.2)
    got = b""
    end = time.time() + 1.5
    while time.time() < end:
        try:
            data = connection.recv(100)
        except socket.timeout:
            continue
        if not data:
            break
        got += data
    with open("%s.%d" % (sys.argv[1], n), "wb") as out:
        out.write(got)
time.sleep(60)
PY
python3 "$work/listen.py" "$work/got" 3 >"$work/listen.port" &
listener=$!
trap 'kill $ptyholder $listener 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do [ -s "$work/listen.port" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/listen.port")

# Runs zel with the given parameters until the listener has seen connection $1, then ends it.
run_against_listener() {
  local n=$1
  shift
  "$zel" HEADLESS "$@" >"$work/out.$n" 2>"$work/err.$n" &
  local pid=$!
  for _ in $(seq 1 100); do [ -e "$work/got.$n" ] && break; sleep 0.1; done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  local status=$?
  if [ ! -e "$work/got.$n" ] || [ "$status" -ne 0 ]; then
    echo "run $n ($*) ended with $status before connecting:"; cat "$work/err.$n"; exit 1
  fi
}

run_against_listener 1 HOST 127.0.0.1 PORT "$port"
if [ -s "$work/got.1" ]; then
  echo "zel sent bytes nobody asked for:"; od -c "$work/got.1"; exit 1
fi
if ! grep -qx "PORTNET" <(tr -d '\r' <"$work/ZelDeflt.zel") ||
   ! grep -qx "$port" <(tr -d '\r' <"$work/ZelDeflt.zel"); then
  echo "the network line was not kept in the settings file:"; cat "$work/ZelDeflt.zel"; exit 1
fi
run_against_listener 2
if grep -q "Select communications port" "$work/err.2" || [ -s "$work/got.2" ]; then
  echo "the next start did not open the kept line directly:"; cat "$work/err.2"; exit 1
fi
run_against_listener 3 CALL "hello"
if [ "$(od -An -c "$work/got.3" | tr -s ' ')" != " h e l l o \r" ]; then
  echo "the call string did not reach the host:"; od -c "$work/got.3"; exit 1
fi
echo "HOST connected a first start, the line was kept, and CALL reached the host"

# A file that is no settings file is named: Zel says why it cannot use it, ends, and leaves
# the file as it was; a folder and a FIFO say what they are rather than "in use".
printf 'Shopping list\nmilk\n' >"$work/notes.txt"
mkdir -p "$work/folder.zel"
mkfifo "$work/pipe.zel"
for entry in "notes.txt:not a settings file" "folder.zel:a folder" "pipe.zel:not a regular file"; do
  file=${entry%%:*}
  reason=${entry#*:}
  (cd "$work" && timeout 20 "$zel" HEADLESS SF "$file" C1 >"$work/out.bad" 2>"$work/err.bad")
  status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || ! grep -q "$reason" "$work/err.bad" ||
     grep -q "Another Zel" "$work/err.bad"; then
    echo "SF $file ended with $status and said:"; cat "$work/err.bad"; exit 1
  fi
done
if [ "$(cat "$work/notes.txt")" != "$(printf 'Shopping list\nmilk')" ]; then
  echo "a file that is no settings file was written over:"; cat "$work/notes.txt"; exit 1
fi
echo "files that are no settings files were named for what they are and left alone"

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

"$zel" HEADLESS >"$work/out" 2>"$work/err" &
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

# A COM port whose device does not exist: the port dialog is printed and cancelled
# unattended, and start-up fails with a non-zero status.
rm -f "$work/ZelDeflt.zel"
ZEL_COM1=/nonexistent/tty timeout 15 "$zel" HEADLESS >"$work/out3" 2>"$work/err3"
status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
  echo "zel without a line exited with $status"; cat "$work/err3"; exit 1
fi
if ! grep -q "Select communications port" "$work/err3"; then
  echo "the port dialog was not printed:"; cat "$work/err3"; exit 1
fi
echo "zel without a line cancelled the port dialog and ended with $status"

#!/usr/bin/env bash
# Starts the real program unattended, lets it pump its events for a while, then ends it the
# way a desktop session does (SIGTERM closes the window): it must end cleanly with status 0.
set -u
zel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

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

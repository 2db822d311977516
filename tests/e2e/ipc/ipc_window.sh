#!/usr/bin/env bash
# The real window (run under tests/platform_qt/run_under_xvfb.sh) beside hostile clients of
# its IPC socket: while one client stays silent, one stalls in a request and two send 10 MB,
# keys typed into the window (xdotool) still reach the host at once, the host's output still
# reaches the screen (a line sent with zelsend tests it with IFSEE), and the screenshot shows
# it. Skipped (status 77) without xdotool (scripts/setup.sh installs it).
set -u
zel=$1
zelsend=$2
host=$3
if ! command -v xdotool >/dev/null; then
  echo "xdotool is missing: skipped"; exit 77
fi
source "$(dirname "$0")/common.sh"
private_runtime

cat >host.trace <<'TRACE'
send "$ "
expect "typed while attacked\r" 30000
send "host says hello\r\n$ "
expect "seen it\r" 10000
expect "typed again\r" 10000
wait 300
TRACE
"$host" --verbose --accept-timeout 30000 host.trace >host.out 2>host.err &
hostpid=$!
pids+=("$hostpid")
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$(head -n 1 host.out)" >run.zel
"$zel" SF run.zel >zel.out 2>zel.err &
zelpid=$!
pids+=("$zelpid")
w=
for _ in $(seq 1 150); do
  w=$(xdotool search --name "^Zel for Win32" 2>/dev/null | head -n 1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || fail "the window did not open"
for _ in $(seq 1 50); do [ -S "$sockets/zel" ] && break; sleep 0.1; done

"$python" "$here/client.py" silent "$sockets/zel" 60 >silent.out 2>&1 &
pids+=("$!")
"$python" "$here/client.py" stall "$sockets/zel" 60 >stall.out 2>&1 &
pids+=("$!")
"$python" "$here/client.py" flood "$sockets/zel" >flood.out 2>&1 &
pids+=("$!")
"$python" "$here/client.py" garbage "$sockets/zel-$zelpid" >garbage.out 2>&1 &
pids+=("$!")
sleep 0.5
xdotool windowfocus --sync "$w" type "typed while attacked"
xdotool key Return
for _ in $(seq 1 100); do grep -q "line 3" host.err && break; sleep 0.1; done
grep -q "line 3" host.err || fail "the typed keys did not reach the host"
# The host's output is on the screen: a line sent now sees it.
answer=$("$zelsend" --timeout 5 "IFSEE 'host says hello' THEN SENDCR seen it") ||
  fail "zelsend beside the hostile clients: $answer"
for _ in $(seq 1 100); do grep -q "line 5" host.err && break; sleep 0.1; done
grep -q "line 5" host.err || fail "the host's output did not reach the screen"
if command -v import >/dev/null; then
  import -window "$w" window.png 2>/dev/null && [ -n "${ZEL_SCREENSHOT_DIR:-}" ] &&
    cp window.png "$ZEL_SCREENSHOT_DIR/ipc_window.png"
fi
xdotool windowfocus --sync "$w" type "typed again"
xdotool key Return
wait "$hostpid"
status=$?
[ "$status" -eq 0 ] || fail "the host's dialogue failed ($status)"
kill -TERM "$zelpid"
for _ in $(seq 1 100); do kill -0 "$zelpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zelpid" 2>/dev/null && fail "zel did not end after SIGTERM"
grep -q "TOOLARGE" flood.out || fail "the flood saw: $(cat flood.out)"
grep -q "BADREQUEST" garbage.out || fail "the garbage saw: $(cat garbage.out)"
echo "keys and the host's output went through the window while its IPC socket was attacked"

#!/usr/bin/env bash
# The real program in a real window (run under tests/platform_qt/run_under_xvfb.sh, on a
# virtual display of its own), worked as a user works it (xdotool types into the dialogs and
# the terminal):
# - a first start asks for the line; the network and a host are given in the dialogs; the
#   session connects, and the next start opens that line without asking;
# - SIGTERM while the "Communication error" box is up ends the program, settings written.
# Skipped (status 77) without xdotool (scripts/setup.sh installs it).
set -u
zel=$1
host=$2
if ! command -v xdotool >/dev/null; then
  echo "xdotool is missing: skipped"; exit 77
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"


# The id of the first window whose name matches $1, waiting up to $2 tenths of a second.
window() {
  local id
  for _ in $(seq 1 "$2"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Ends zel ($1) with SIGTERM; fails unless it exits with status 0 within ten seconds.
terminate() {
  kill -TERM "$1"
  for _ in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    echo "$2: zel did not end after SIGTERM"; exit 1
  fi
  wait "$1"
  local status=$?
  if [ "$status" -ne 0 ]; then echo "$2: zel exited with $status"; cat "$work/err"; exit 1; fi
}

start_host() {
  printf '%s\n' "$@" >"$work/host.trace"
  "$host" --verbose --accept-timeout 30000 ${port:+--port "$port"} "$work/host.trace" \
    >"$work/host.out" 2>"$work/host.err" &
  hostpid=$!
  pids+=($hostpid)
  for _ in $(seq 1 50); do [ -s "$work/host.out" ] && break; sleep 0.1; done
  port=$(head -n 1 "$work/host.out")
}

# The host has played its trace up to line 3: what was typed reached it.
host_got_it() {
  for _ in $(seq 1 100); do grep -q "line 3" "$work/host.err" && return 0; sleep 0.1; done
  echo "$1: the typed text did not reach the host:"; cat "$work/host.err"; exit 1
}

# --- a first start, answered in the real dialogs
port=
start_host 'send "login: "' 'expect "guest\r" 20000' 'send "Welcome\r\n"' 'wait 30000'
"$zel" >"$work/out" 2>"$work/err" &
zelpid=$!
pids+=($zelpid)
if ! w=$(window "^Select communications port$" 150); then
  echo "a first start did not ask for the line"; cat "$work/err"; exit 1
fi
xdotool windowfocus --sync "$w" key alt+n
if ! w=$(window "^Define host and port$" 100); then
  echo "the network button did not ask for the host"; exit 1
fi
xdotool windowfocus --sync "$w" type "127.0.0.1"
xdotool key Tab ctrl+a type "$port"
xdotool key Return
if ! w=$(window "^Zel for Win32" 100); then
  echo "the session did not start on the host given"; cat "$work/err"; exit 1
fi
sleep 0.5
xdotool windowfocus --sync "$w" type "guest"
xdotool key Return
host_got_it "the first start"
terminate "$zelpid" "first start"
kill "$hostpid" 2>/dev/null
wait "$hostpid" 2>/dev/null
if ! tr -d '\r' <ZelDeflt.zel | grep -qx PORTNET || ! tr -d '\r' <ZelDeflt.zel | grep -qx "$port"; then
  echo "the line given was not kept:"; cat ZelDeflt.zel; exit 1
fi
echo "a first start asked for the line in its dialogs, connected and kept it"

# --- the next start opens the kept line at once
start_host 'send "login: "' 'expect "again\r" 20000' 'wait 30000'
"$zel" >"$work/out" 2>"$work/err" &
zelpid=$!
pids+=($zelpid)
if ! w=$(window "^Zel for Win32" 150); then
  echo "the next start did not start"; cat "$work/err"; exit 1
fi
if window "^Select communications port$" 10 >/dev/null; then
  echo "the next start asked for the line again"; exit 1
fi
sleep 0.5
xdotool windowfocus --sync "$w" type "again"
xdotool key Return
host_got_it "the next start"
terminate "$zelpid" "next start"
kill "$hostpid" 2>/dev/null
wait "$hostpid" 2>/dev/null
echo "the next start opened the kept line directly"

# --- SIGTERM while the "Communication error" box is up (nothing listens on the port now)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >refused.zel
"$zel" SF refused.zel >"$work/out" 2>"$work/err" &
zelpid=$!
pids+=($zelpid)
if ! window "^Communication error$" 150 >/dev/null; then
  echo "the refused connection showed no box"; cat "$work/err"; exit 1
fi
terminate "$zelpid" "the error box"
if ! tr -d '\r' <refused.zel | grep -qx SCRSIZE; then
  echo "the settings were not written:"; cat refused.zel; exit 1
fi
echo "SIGTERM closed the Communication error box and the settings were written"

#!/usr/bin/env bash
# The IPC channel between real processes, each Zel unattended (HEADLESS) on a scripted host:
# - zelsend sends lines into a running Zel, which types them to its host; "DO SCRIPT"
#   attaches a script to the running session; --list names the running Zels; with no Zel
#   left zelsend says so with status 1;
# - two Zels: a script of one drives the other (DDEOPEN, DDESEND, DDECLOSE), which types
#   to its own host;
# - a Zel killed leaves its socket, and the next Zel takes the name over;
# - clients that connect and stay silent, stall in a request, or send 10 MB hold up neither
#   the host's output nor the script's answers, and zelsend still gets through; the stalled
#   one is let go after its 5 s (the host pauses 7 s meanwhile), the silent one stays.
set -u
zel=$1
zelsend=$2
host=$3
source "$(dirname "$0")/common.sh"
private_runtime

# start_host NAME TRACE-LINES...: a host playing the trace; its port in $port.
start_host() {
  local name=$1
  shift
  printf '%s\n' "$@" >"$name.trace"
  "$host" --accept-timeout 30000 "$name.trace" >"$name.host.out" 2>"$name.host.err" &
  hostpid=$!
  pids+=("$hostpid")
  for _ in $(seq 1 50); do [ -s "$name.host.out" ] && break; sleep 0.1; done
  port=$(head -n 1 "$name.host.out")
  printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >"$name.zel"
}

# start_zel NAME [ARGS...]: an unattended Zel on the host of that name; its pid in $zelpid.
start_zel() {
  local name=$1
  shift
  "$zel" HEADLESS SF "$name.zel" "$@" >"$name.out" 2>"$name.err" &
  zelpid=$!
  pids+=("$zelpid")
}

# wait_for_socket NAME: until the name is served.
wait_for_socket() {
  for _ in $(seq 1 100); do [ -S "$sockets/$1" ] && return 0; sleep 0.1; done
  fail "no socket $1 appeared"
}

# ends PID WHAT: the process ends with status 0 within 20 s.
ends() {
  local status
  for _ in $(seq 1 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "$2 did not end"
  wait "$1"
  status=$?
  [ "$status" -eq 0 ] || fail "$2 ended with status $status"
}

# --- zelsend into a running Zel
cat >job.scr <<'SCRIPT'
sendcr from the script
disconnect
SCRIPT
start_host one 'send "$ "' 'expect "hello from zelsend\r" 20000' 'send "got it\r\n"' \
  'expect "from the script\r" 10000' 'wait 300'
onehost=$hostpid
start_zel one
onezel=$zelpid
wait_for_socket zel
wait_for_socket "zel-$onezel"
answer=$("$zelsend" "SENDCR hello from zelsend") || fail "zelsend failed: $answer"
[ "$answer" = "OK" ] || fail "zelsend printed '$answer', not OK"
list=$("$zelsend" --list)
[ "$list" = "$(printf 'zel\nzel-%s' "$onezel")" ] || fail "--list gave: $list"
"$zelsend" --service "zel-$onezel" "DO SCRIPT job.scr" >/dev/null || fail "DO SCRIPT not sent"
ends "$onehost" "the first host's dialogue"
ends "$onezel" "the first Zel"
[ ! -e "$sockets/zel" ] && [ ! -e "$sockets/zel-$onezel" ] || fail "the sockets were left"
"$zelsend" BEEP >nosend.out 2>nosend.err
status=$?
[ "$status" -eq 1 ] || fail "zelsend without a Zel exited with $status"
grep -q 'no Zel answers as "zel"' nosend.err || fail "zelsend without a Zel said: $(cat nosend.err)"

# --- two Zels: a script of one types, through the other, to the other's host
start_host two 'send "$ "' 'expect "typed by the first Zel\r" 20000' 'wait 300'
twohost=$hostpid
start_zel two
twozel=$zelpid
wait_for_socket zel
cat >drive.scr <<'SCRIPT'
ddeopen zel ZelScript
ddesend sendcr typed by the first Zel
ddesend disconnect
ddeclose
disconnect
SCRIPT
start_host driver 'send "$ "' 'wait 20000'
start_zel driver drive.scr
driverzel=$zelpid
ends "$twohost" "the second host's dialogue"
ends "$twozel" "the Zel driven by the other"
ends "$driverzel" "the Zel whose script drove the other"

# --- a Zel killed with its socket left: the next one takes the name over
start_host killed 'send "$ "' 'wait 20000'
start_zel killed
killedzel=$zelpid
wait_for_socket zel
kill -9 "$killedzel"
wait "$killedzel" 2>/dev/null
[ -S "$sockets/zel" ] || fail "the killed Zel's socket is not there to replace"
start_host next 'send "$ "' 'expect "after the stale socket\r" 20000' 'wait 300'
nexthost=$hostpid
start_zel next
nextzel=$zelpid
wait_for_socket "zel-$nextzel"
for _ in $(seq 1 50); do "$zelsend" --list | grep -qx zel && break; sleep 0.1; done
"$zelsend" "SENDCR after the stale socket" >/dev/null || fail "the new Zel did not take the name"
ends "$nexthost" "the host after the stale socket"
"$zelsend" DISCONNECT >/dev/null
ends "$nextzel" "the Zel that replaced the stale socket"

# --- hostile clients while the host and a script talk
cat >pings.scr <<'SCRIPT'
sendcr start
wait for "ping 1"
sendcr pong 1
wait for "ping 2"
sendcr pong 2
wait for "ping 3"
sendcr pong 3
disconnect
SCRIPT
start_host pings 'send "$ "' 'expect "start\r" 30000' 'send "ping 1\r\n"' \
  'expect "pong 1\r" 5000' 'wait 7000' 'send "ping 2\r\n"' 'expect "pong 2\r" 5000' \
  'send "ping 3\r\n"' \
  'expect "pong 3\r" 5000' 'wait 300'
pingshost=$hostpid
start_zel pings
pingszel=$zelpid
wait_for_socket zel
"$python" "$here/client.py" silent "$sockets/zel" 40 >silent.out 2>&1 &
silent=$!
pids+=("$silent")
"$python" "$here/client.py" stall "$sockets/zel" 30 >stall.out 2>&1 &
stall=$!
pids+=("$stall")
"$python" "$here/client.py" flood "$sockets/zel" >flood.out 2>&1 &
flood=$!
pids+=("$flood")
"$python" "$here/client.py" garbage "$sockets/zel-$pingszel" >garbage.out 2>&1 &
garbage=$!
pids+=("$garbage")
sleep 1
answer=$("$zelsend" --timeout 5 "DO SCRIPT pings.scr") ||
  fail "zelsend beside the hostile clients: $answer"
ends "$pingshost" "the host's pings beside the hostile clients"
ends "$pingszel" "the Zel beside the hostile clients"
for pid in "$flood" "$garbage" "$stall" "$silent"; do wait "$pid"; done
grep -q "answer 'ZELIPC/1 TOOLARGE .*closed" flood.out || fail "the flood saw: $(cat flood.out)"
grep -q "answer 'ZELIPC/1 BADREQUEST .*closed" garbage.out ||
  fail "the garbage saw: $(cat garbage.out)"
grep -Eq "let go after [5-9] s" stall.out || fail "the stalled client saw: $(cat stall.out)"
grep -q "closed by the server" silent.out || fail "the silent client saw: $(cat silent.out)"

echo "zelsend drove a running Zel and attached a script; a script drove another Zel;" \
  "a stale socket was replaced; stalling and flooding clients held up nothing"

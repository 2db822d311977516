#!/usr/bin/env bash
# The file transfer in the real window (run under tests/platform_qt/run_under_xvfb.sh): a host
# runs the host half zelxfer, which sends a file with Ack and the PC's pauses. While it runs
# the progress window "File transfer in progress" is up beside the terminal window, modeless:
# the terminal window hidden and shown again paints its picture as before, and the typed keys
# still reach it. The file arrives whole, and the progress window goes at the end.
# With "local" as the third argument the host half runs on the local shell line instead, on
# Zel's own pseudo-terminal. ZEL_SHOTS=DIR keeps the screenshots. Skipped (status 77) without
# xdotool or ImageMagick.
set -u
zel=$1
xfer=$2
line=${3:-network}
for tool in xdotool import compare xprop python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
shots=${ZEL_SHOTS:-$work}
fail() {
  echo "$*"
  echo "--- zel:"; cat "$work/zel.err"
  echo "--- host:"; cat "$work/host.err"
  exit 1
}

window() {
  local id
  for _ in $(seq 1 "$2"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The file: 120 lines, each answered after the PC's 100 ms pause: some 12 s of transfer.
for i in $(seq 1 120); do
  printf 'line %03d of the file \344\366\374 with a tab\there\n' "$i"
done >data.txt

if [ "$line" = local ]; then
  # The host half in a shell on the local line; the shell stays when it is done.
  : >host.err
  command="printf '\\033[2J\\033[Hhost> zelxfer send data.txt\\r\\n'; $xfer send --no-xon"
  command+=" --slow data.txt pc.txt; echo xfer-status=\$? >status.txt; exec cat"
  printf '7\r\nPORTLOCAL\r\nLOCALCOMMAND\r\n%s\r\n' "$command" >run.zel
else
# The host: a loopback listener that greets the terminal, then runs zelxfer on the connection.
cat >host.py <<'PY'
import os, socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
connection.sendall(b"\x1b[2J\x1b[Hhost> zelxfer send data.txt\r\n")
os.dup2(connection.fileno(), 0)
os.dup2(connection.fileno(), 1)
os.execv(sys.argv[1], [sys.argv[1], "send", "--no-xon", "--slow", "data.txt", "pc.txt"])
PY
python3 host.py "$xfer" >host.out 2>host.err &
hostpid=$!
pids+=($hostpid)
for _ in $(seq 1 50); do [ -s host.out ] && break; sleep 0.1; done
port=$(head -n 1 host.out)
printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$port" >run.zel
fi

"$zel" SF run.zel >zel.out 2>zel.err &
zelpid=$!
pids+=($zelpid)
terminal=$(window "^Zel for Win32" 150) || fail "no terminal window"
progress=$(window "^File transfer in progress$" 150) || fail "no progress window"
sleep 1
# Modeless: no transient tie to the terminal window, no modal state.
if xprop -id "$progress" _NET_WM_STATE | grep -q MODAL; then fail "the progress window is modal"; fi
xdotool windowmove "$progress" 900 700
sleep 0.5
import -window "$terminal" "$shots/transfer-terminal-before.png" || fail "no screenshot"
import -window root "$shots/transfer-desktop.png"
# Hidden and shown again while the transfer runs: the terminal window paints itself.
xdotool windowunmap --sync "$terminal"
sleep 0.3
xdotool windowmap --sync "$terminal"
sleep 0.7
import -window "$terminal" "$shots/transfer-terminal-after.png" || fail "no screenshot"
colours=$(convert "$shots/transfer-terminal-after.png" -format %k info:)
[ "$colours" -gt 1 ] || fail "the terminal window was not painted again ($colours colour)"
differ=$(compare -metric AE "$shots/transfer-terminal-before.png" \
  "$shots/transfer-terminal-after.png" null: 2>&1 | cut -d' ' -f1)
[ "${differ%.*}" -lt 2000 ] || fail "the terminal window's picture changed: $differ pixels"
# A key typed into the terminal window meanwhile is taken (it waits for the transfer's end).
xdotool windowfocus --sync "$terminal" type "x"
xdotool search --name "^File transfer in progress$" >/dev/null || fail "the transfer ended early"

if [ "$line" = local ]; then
  for _ in $(seq 1 400); do [ -s status.txt ] && break; sleep 0.1; done
  [ -s status.txt ] || fail "the host half did not finish"
  grep -q '^xfer-status=0$' status.txt || fail "the host half failed: $(cat status.txt)"
else
  for _ in $(seq 1 400); do kill -0 "$hostpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$hostpid" 2>/dev/null && fail "the host half did not finish"
  wait "$hostpid" || fail "the host half failed"
fi
cmp -s data.txt pc.txt || fail "the file did not arrive whole"
sleep 0.5
if xdotool search --name "^File transfer in progress$" >/dev/null 2>&1; then
  fail "the progress window stayed"
fi
kill -TERM "$zelpid"
wait "$zelpid"
echo "transfer in the window over the $line line: ok"

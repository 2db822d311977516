#!/usr/bin/env bash
# The IPC channel is the user's alone, between real processes of two users (root and
# nobody; run as root):
# - nobody cannot reach root's Zel: not with a client of its own at the socket's path, not
#   when the folders above the socket are opened to everyone (the socket itself is the
#   user's alone), not with zelsend;
# - root, whom file permissions do not stop, reaches the socket of nobody's Zel, and that
#   Zel closes the connection without an answer: it checks who connected;
# - each user's own zelsend still gets through.
# An attacker's line would make a file; the user's own does.
# Without root (another user cannot be had) the test is skipped with status 77.
set -u
zel=$1
zelsend=$2
host=$3
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root to run a second user's processes: skipped"; exit 77
fi
if ! command -v setpriv >/dev/null || [ ! -x /usr/bin/python3 ]; then
  echo "setpriv (util-linux) and /usr/bin/python3 are needed: scripts/setup.sh installs them"
  exit 1
fi
source "$(dirname "$0")/common.sh"
chmod 755 "$work"
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env XDG_RUNTIME_DIR="$nobody_run" HOME="$work/b" "$@"
}
# start NAME: a host waiting for the session, and the settings for a Zel on it in NAME/.
start_host() {
  mkdir -p "$1"
  printf 'send "$ "\nwait 60000\n' >"$1/host.trace"
  "$host" --accept-timeout 30000 "$1/host.trace" >"$1/host.out" 2>"$1/host.err" &
  pids+=("$!")
  for _ in $(seq 1 50); do [ -s "$1/host.out" ] && break; sleep 0.1; done
  printf '7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n%s\r\n' "$(head -n 1 "$1/host.out")" \
    >"$1/run.zel"
}
wait_for() {
  for _ in $(seq 1 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  fail "$2"
}

# --- root's Zel
mkdir -m 700 run
root_run=$work/run
start_host a
(cd a && XDG_RUNTIME_DIR=$root_run exec "$zel" HEADLESS SF run.zel >zel.out 2>zel.err) &
pids+=("$!")
wait_for "$root_run/zel-ipc/zel" "root's Zel did not serve its name"
nobody_run=$work/nobody-run
mkdir -m 700 "$nobody_run"
chown nobody:nogroup "$nobody_run"

seen=$(as_nobody "$python" "$here/client.py" execute "$root_run/zel-ipc/zel" \
  "DO PROGRAM WAIT touch $work/a/evil")
[ "$seen" = "cannot connect: Permission denied" ] || fail "nobody reached root's socket: $seen"
chmod 755 "$root_run" "$root_run/zel-ipc"
seen=$(as_nobody "$python" "$here/client.py" execute "$root_run/zel-ipc/zel" \
  "DO PROGRAM WAIT touch $work/a/evil")
chmod 700 "$root_run" "$root_run/zel-ipc"
[ "$seen" = "cannot connect: Permission denied" ] ||
  fail "nobody reached root's socket through open folders: $seen"
nobody_run=$root_run as_nobody "$zelsend" "DO PROGRAM WAIT touch $work/a/evil" >send.out 2>&1 &&
  fail "nobody's zelsend reached root's Zel: $(cat send.out)"
XDG_RUNTIME_DIR=$root_run "$zelsend" "DO PROGRAM WAIT touch $work/a/ok" >/dev/null ||
  fail "root's own zelsend did not get through"
wait_for a/ok "root's own line did not run"

# --- nobody's Zel
start_host b
chown -R nobody:nogroup b
(cd b && as_nobody "$zel" HEADLESS SF run.zel >zel.out 2>zel.err) &
pids+=("$!")
wait_for "$nobody_run/zel-ipc/zel" "nobody's Zel did not serve its name"
seen=$("$python" "$here/client.py" execute "$nobody_run/zel-ipc/zel" \
  "DO PROGRAM WAIT touch $work/b/evil")
[ "$seen" = "closed without an answer" ] || fail "root's request to nobody's Zel saw: $seen"
answer=$(as_nobody "$zelsend" "DO PROGRAM WAIT touch $work/b/ok") ||
  fail "nobody's own zelsend did not get through: $answer"
wait_for b/ok "nobody's own line did not run"

sleep 0.5
[ ! -e a/evil ] || fail "nobody's line ran in root's Zel"
[ ! -e b/evil ] || fail "root's line ran in nobody's Zel"
XDG_RUNTIME_DIR=$root_run "$zelsend" DISCONNECT >/dev/null
as_nobody "$zelsend" DISCONNECT >/dev/null
echo "another user reached neither Zel: refused by the folder and the socket's mode," \
  "and by the check of who connected"

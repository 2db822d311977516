# What the IPC end-to-end tests share; sourced after they have read their arguments.
# A working folder of the test's own ($work, the current folder), removed at the end with
# every process listed in $pids; fail prints the test's logs and ends it.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do { kill -9 "$pid" && wait "$pid"; } 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
  echo "$*"
  for f in "$work"/*.err "$work"/*.out "$work"/*/*.err; do
    [ -s "$f" ] && { echo "--- $f:"; tail -20 "$f"; }
  done
  exit 1
}

# private_runtime: the channel's folder is one of the test's own, so that no other Zel of
# the machine answers; the sockets are in $sockets.
private_runtime() {
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR=$work/run
  sockets=$work/run/zel-ipc
}

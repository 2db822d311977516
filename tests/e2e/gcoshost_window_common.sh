# What the window walks against the demo GCOS host share (sourced after zel and host are set):
# the tools they need (skipped, status 77, without them), a work folder left with everything
# they started, and the host's log to wait on. Usage: . gcoshost_window_common.sh TOOL...
for tool in "$@"; do
  if ! command -v "$tool" >/dev/null; then echo "$tool is missing: skipped"; exit 77; fi
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

fail() { echo "$*"; echo "--- zel:"; cat zel.err; echo "--- host:"; cat host.err; exit 1; }
# Waits up to ten seconds for the host's log to say $1.
host_says() {
  for _ in $(seq 1 100); do grep -qF -- "$1" host.err && return 0; sleep 0.1; done
  fail "the host never said: $1"
}
# The id of the first shown window whose name matches $1, waiting up to $2 tenths of a second.
window() {
  local id
  for _ in $(seq 1 "$2"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# True when the two pictures differ in any pixel.
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }

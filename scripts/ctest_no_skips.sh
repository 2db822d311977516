#!/usr/bin/env bash
# Runs ctest with the given arguments and fails when it fails or when it skipped a test. A
# test skipped for want of a tool is a set-up step missing (scripts/setup.sh installs what
# every test needs), so on a machine the set-up prepared a skip is a failure. ctest lists the
# tests it skipped at its end: "The following tests did not run:" and "N - name (Skipped)".
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)[[:space:]]*$' "$log" || true)
if [ -n "$skipped" ]; then
  echo
  echo "Skipped tests (a test that this machine skips needs a set-up step: scripts/setup.sh):"
  echo "$skipped"
  exit 1
fi
exit "$status"

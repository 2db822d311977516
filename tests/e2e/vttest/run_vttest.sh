#!/usr/bin/env bash
# vttest in Zel's real window (run under tests/platform_qt/run_under_xvfb.sh): the walk of
# vttest.walk is typed into the window through the X server and every screen is compared
# with expected.rec, the screens xterm -ti vt100 shows for the same walk (recorded with
# record_expected.sh), or with zel_screens.rec where Zel shows its own identity or what the
# screen asks for rather than what xterm shows.
# Screens listed in known_failures.txt may differ; any other difference fails the test.
# The screens Zel showed are left in vttest_shown.rec in the working directory.
# Skipped (status 77) without vttest (scripts/setup.sh installs it).
set -u
walker=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v vttest >/dev/null; then
  echo "vttest is missing: skipped (scripts/setup.sh installs it)"; exit 77
fi
exec "$walker" --walk "$here/vttest.walk" --terminal zel --expect "$here/expected.rec" \
  --expect "$here/zel_screens.rec" \
  --known-failures "$here/known_failures.txt" --out vttest_shown.rec

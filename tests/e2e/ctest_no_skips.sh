#!/usr/bin/env bash
# scripts/ctest_no_skips.sh, which scripts/test.sh runs each suite with, on small suites of
# its own: a suite that passes passes; one with a test skipped for a missing tool (exit 77,
# or gtest's SKIPPED line) fails and names the test; a failing one still fails.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; cat "$work/out"; exit 1; }

# A suite as ctest reads it from a build folder: its lines of CTestTestfile.cmake.
write_suite() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  printf '%s\n' "$@" >"$dir/CTestTestfile.cmake"
}
write_suite passing 'add_test(plain "true")'
write_suite skipping 'add_test(plain "true")' \
  'add_test(needs_import "sh" "-c" "echo import is missing: skipped; exit 77")' \
  'set_tests_properties(needs_import PROPERTIES SKIP_RETURN_CODE 77)'
write_suite gtest_skip 'add_test(plain "true")' \
  "add_test(Suite.NeedsATool \"sh\" \"-c\" \"echo '[  SKIPPED ] Suite.NeedsATool'\")" \
  'set_tests_properties(Suite.NeedsATool PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")'
write_suite failing 'add_test(plain "true")' 'add_test(broken "false")'

"$check" --test-dir "$work/passing" >"$work/out" 2>&1 || fail "a suite that passes failed"
for skipped in skipping:needs_import gtest_skip:Suite.NeedsATool; do
  "$check" --test-dir "$work/${skipped%%:*}" >"$work/out" 2>&1 &&
    fail "a suite with a skipped test (${skipped#*:}) passed"
  grep -qE "^Skipped tests" "$work/out" &&
    grep -qE "[0-9]+ - ${skipped#*:} \(Skipped\)" "$work/out" ||
    fail "the skipped test ${skipped#*:} was not named"
done
"$check" --test-dir "$work/failing" >"$work/out" 2>&1 && fail "a suite with a failing test passed"
echo "a skipped test fails the suite and is named; passing and failing suites keep their status"

#!/usr/bin/env bash
# Installs what is missing and runs the whole test suite: the normal build, the same suite
# built with AddressSanitizer, UndefinedBehaviorSanitizer and the standard library's
# assertions, the core built without Qt (with clang, the assertions on too) and a short run of
# every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
# The test programs' IPC sockets in a runtime folder of the run's own, so that no test's Zel
# takes the user's running Zel's name and no test's zelsend reaches the user's Zel.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime

step() { printf '\n=== %s\n' "$*"; }

step "The core includes no Qt header"
if grep -rnE '#include[[:space:]]*[<"]Q' src --include='*.h' --include='*.cpp' \
     | grep -vE '^src/(platform/qt|forms)/'; then
  echo "Qt header included outside src/platform/qt and src/forms"
  exit 1
fi

step "Build (warnings are errors)"
scripts/build.sh
step "Test names are stable (each parametrised case prints its name)"
# gtest prints a case it cannot print as "N-byte object <...>", pointers included, so the
# test names would change from run to run.
if ctest --test-dir build -N | grep -e '-byte object'; then
  echo "A parametrised test's case struct has no PrintTo"
  exit 1
fi
# Each suite fails on a skipped test as on a failed one (scripts/ctest_no_skips.sh).
step "Test suite"
scripts/ctest_no_skips.sh --test-dir build -j"$jobs" --timeout 300

step "Build with AddressSanitizer, UndefinedBehaviorSanitizer and the standard library's assertions"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEL_WERROR=ON \
  -DZEL_SANITIZE=ON -DZEL_STDLIB_ASSERTIONS=ON -DZEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
step "Test suite under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  scripts/ctest_no_skips.sh --test-dir build-sanitize -j"$jobs" --timeout 300

step "Core without Qt, built with clang, and the fuzz targets"
cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON \
  -DZEL_WITH_QT=OFF -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_FUZZ=ON -DZEL_STDLIB_ASSERTIONS=ON >/dev/null
cmake --build build-clang -j"$jobs"
scripts/ctest_no_skips.sh --test-dir build-clang -j"$jobs" --timeout 300
# The fuzz targets run side by side, each for the same short time.
fuzzdir=$(mktemp -d)
pids=()
for target in build-clang/fuzz/fuzz_*; do
  name=$(basename "$target")
  mkdir -p "$fuzzdir/$name"
  echo "fuzzing $name"
  "$target" -max_total_time="${ZEL_FUZZ_SECONDS:-15}" -print_final_stats=0 "$fuzzdir/$name" \
    >"$fuzzdir/$name.log" 2>&1 &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  if ! wait "${entry%%:*}"; then
    echo "fuzz target ${entry#*:} failed:"; tail -40 "$fuzzdir/${entry#*:}.log"; failed=1
  fi
done
rm -rf "$fuzzdir"
[ "$failed" -eq 0 ] || exit 1

echo
echo "All test stages passed."

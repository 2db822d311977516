#!/usr/bin/env bash
# Configures and builds Zel into build/ (the program is build/zel).
#   scripts/build.sh            everything: the program, its tests, benchmarks and tools
#   scripts/build.sh TARGET...  only these targets and what they need (zel: the program)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"

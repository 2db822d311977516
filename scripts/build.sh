#!/usr/bin/env bash
# Configures and builds Zel into build/ (the program is build/zel).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_WERROR=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"

#!/usr/bin/env bash
# Builds everything and runs every test.
#   PALLO_BUILD=DIR      build directory (default build)
#   PALLO_SANITIZE=ON    build with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-debian.sh
dir=${PALLO_BUILD:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALLO_SANITIZE="${PALLO_SANITIZE:-OFF}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/setup.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVANE_BUILD_TESTS=ON -DSELVANE_BUILD_BENCHMARKS=ON
cmake --build "$build" -j"$(nproc)"
# Widget tests draw offscreen; sound tests start their own private servers.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
for extra in scripts/test.d/*.sh; do
  [[ -e $extra ]] && bash "$extra" "$build"
done

#!/usr/bin/env bash
# Sets up, builds and starts Selvane. Installs and builds only what the
# programs need (no tests, no benchmarks; scripts/test.sh adds those), so
# `cmake --install build` works afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSELVANE_BUILD_TESTS=OFF -DSELVANE_BUILD_BENCHMARKS=OFF
cmake --build build -j"$(nproc)"
exec build/bin/selvane

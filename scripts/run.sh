#!/usr/bin/env bash
# Sets up, builds and starts Selvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVANE_BUILD_TESTS=OFF -DSELVANE_BUILD_BENCHMARKS=OFF
cmake --build build -j"$(nproc)"
if [[ -x build/bin/selvane ]]; then
  exec build/bin/selvane
fi
echo "run: the window is not built yet; the core libraries and tests are." >&2

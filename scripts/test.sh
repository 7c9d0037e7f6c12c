#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/setup.sh
# ccache, when present, makes a rebuild of unchanged sources nearly free,
# for every build below (CMake takes the launchers from the environment);
# the base folder makes paths relative, so other clones share the cache.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
# Warnings fail the test command's builds (SELVANE_WERROR=OFF lets them by).
export SELVANE_WERROR=${SELVANE_WERROR:-ON}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVANE_BUILD_TESTS=ON -DSELVANE_BUILD_BENCHMARKS=ON \
  -DSELVANE_WERROR="$SELVANE_WERROR"
cmake --build "$build" -j"$(nproc)"
# Widget tests draw offscreen; sound tests start their own private servers.
export QT_QPA_PLATFORM=offscreen
# Most tests wait on their servers and programs rather than compute: at
# least eight run at once, even on two cores (16 minutes there, 5.4 so).
ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) > 8 ? $(nproc) : 8 ))"
for extra in scripts/test.d/*.sh; do
  [[ -e $extra ]] && bash "$extra" "$build"
done

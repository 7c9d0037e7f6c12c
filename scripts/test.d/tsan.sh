#!/usr/bin/env bash
# Races: builds the code a second time with ThreadSanitizer and runs the
# tests of everything that shares state across threads (the engine and its
# callers, the live retuning, the batch analysis, the window's background
# work). Any report fails its test. Suppressed are only races inside
# libraries that are not instrumented (tests/tsan.supp says which).
# TSAN_JOBS sets how many tests run at once (default: the cores).
# Usage: scripts/test.d/tsan.sh <build-dir>
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tsan.sh <build-dir>}
tsan_build="$build-tsan"
jobs=${TSAN_JOBS:-$(nproc)}
tests='^(pulse|engine|audio|listen|ui)\.|^analysis\.(BackgroundAnalysis|OrderedBatch)\.'
# Left out: tests that pass only while the code keeps up with real-time
# audio or a timer, which code slowed several times by the sanitizer cannot
# (their threads still run under it in the other tests).
slow='PassesThrough|^ui\.ListenWindow\.|ExitAnsweredNoLetsTheMeasurementGoOn'

# Line tables (-g1) are all the reports' stacks need, and compile about a
# fifth faster than full debug information.
cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVANE_SANITIZE=thread \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DSELVANE_BUILD_TESTS=ON -DSELVANE_BUILD_BENCHMARKS=OFF \
  -DSELVANE_WERROR="${SELVANE_WERROR:-OFF}" >/dev/null
cmake --build "$tsan_build" -j"$jobs" --target pulse_tests engine_unit_tests engine_server_tests \
  audio_tests listen_tests analysis_tests ui_tests >/dev/null

export QT_QPA_PLATFORM=offscreen
# exitcode: a report fails the test even when the test itself passed.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp exitcode=66 halt_on_error=0 second_deadlock_stack=1 history_size=4"
log="$tsan_build/tsan-tests.log"
status=0
ctest --test-dir "$tsan_build" -R "$tests" -E "$slow" -j"$jobs" --output-on-failure >"$log" 2>&1 || status=$?
reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
echo "tsan: $(grep -E 'tests passed' "$log"), $reports reports (log: $log)"
if ((status != 0 || reports != 0)); then
  grep -A40 'The following tests FAILED' "$log" >&2 || true
  exit 1
fi

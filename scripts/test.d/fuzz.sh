#!/usr/bin/env bash
# Fuzzes the file analysis's decode-and-analyse entry point for a bounded
# number of inputs (FUZZ_RUNS, default 25,000: about a minute on an idle
# core) from a fixed seed (FUZZ_SEED, default 1) on a seed corpus of small
# audio files made here, so the test command runs the same inputs every time;
# other seeds and longer runs explore further. On a slow or busy machine the
# run stops after FUZZ_SECONDS (default 300) with fewer inputs, and says how
# many it ran. Fails when the fuzzer finds a crash, a leak,
# an allocation past 2 GB or a broken result.
# Usage: scripts/test.d/fuzz.sh <build-dir>
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: fuzz.sh <build-dir>}
fuzz_build="$build-fuzz"
runs=${FUZZ_RUNS:-25000}
seed=${FUZZ_SEED:-1}
seconds=${FUZZ_SECONDS:-300}

cmake -S tests/analysis/fuzz -B "$fuzz_build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$fuzz_build" -j"$(nproc)" --target analysis_fuzz >/dev/null

# Seeds: a short tone in each format the analysis meets, and sample formats,
# rates and channel counts off the 44,100 Hz mono path.
seeds="$fuzz_build/seeds"
rm -rf "$seeds"
rm -rf "$fuzz_build/corpus"
mkdir -p "$seeds" "$fuzz_build/corpus" "$fuzz_build/artifacts"
tone=(-f lavfi -i "sine=frequency=432:sample_rate=44100:duration=0.25")
make_seed() { ffmpeg -nostdin -v error -y "${tone[@]}" "$@"; }
make_seed "$seeds/tone.wav"
make_seed "$seeds/tone.flac"
make_seed -b:a 64k "$seeds/tone.mp3"
make_seed -c:a libvorbis "$seeds/tone.ogg"
make_seed -c:a libopus -b:a 32k "$seeds/tone.opus"
make_seed -c:a aac -b:a 64k "$seeds/tone.m4a"
make_seed "$seeds/tone.aiff"
make_seed -ac 2 -ar 48000 "$seeds/stereo48k.wav"
make_seed -c:a pcm_u8 "$seeds/u8.wav"
make_seed -c:a pcm_f32le "$seeds/f32.wav"
make_seed -c:a pcm_s24le -ac 2 "$seeds/s24.wav"
make_seed -ac 6 -ar 22050 "$seeds/surround.flac"

echo "fuzz: analysing $runs arbitrary inputs (seed $seed)"
status=0
"$fuzz_build/analysis_fuzz" "$fuzz_build/corpus" "$seeds" \
  -runs="$runs" -seed="$seed" -max_total_time="$seconds" -max_len=100000 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$fuzz_build/artifacts/" -print_final_stats=1 \
  >"$fuzz_build/fuzz.log" 2>&1 || status=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$fuzz_build/fuzz.log" || true
if ((status != 0)); then
  tail -n 60 "$fuzz_build/fuzz.log" >&2
  echo "fuzz: FAILED (status $status); the input is in $fuzz_build/artifacts/" >&2
  exit 1
fi
echo "fuzz: no findings"

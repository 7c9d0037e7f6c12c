#!/usr/bin/env bash
# Whole-process figures for selvane-retune: maximum resident memory and CPU
# for a 3-minute and a 12-minute stereo FLAC, by method. Memory that stays
# the same from the short file to the long one is flat in the file's length.
# Usage: bench/retune/retune-memory.sh [build/bin/selvane-retune]
set -euo pipefail
program=${1:-build/bin/selvane-retune}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for minutes in 3 12; do
  ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=438.5:duration=$((minutes * 60))" \
    -f lavfi -i "anoisesrc=d=$((minutes * 60)):c=pink:a=0.05" \
    -filter_complex "[0][1]amerge=inputs=2" -c:a flac -sample_fmt s16 "$work/piece$minutes.flac"
done

printf '%-11s %-8s %12s %10s %18s\n' method minutes "max RSS KB" "CPU s" "x real time/core"
for method in --resample --keep-tempo; do
  for minutes in 3 12; do
    rm -f "$work/out.flac"
    /usr/bin/time -v -o "$work/time.txt" "$program" -q --from 438.5 "$method" \
      -o "$work/out.flac" "$work/piece$minutes.flac"
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    user=$(awk -F': ' '/User time/ {print $2}' "$work/time.txt")
    sys=$(awk -F': ' '/System time/ {print $2}' "$work/time.txt")
    awk -v m="${method#--}" -v min="$minutes" -v rss="$rss" -v u="$user" -v s="$sys" \
      'BEGIN { printf "%-11s %-8s %12s %10.2f %18.0f\n", m, min, rss, u + s, min * 60 / (u + s) }'
  done
done

#!/usr/bin/env bash
# Instructions of the file analysis against another build's, side by side:
# each file is analysed once by each selvane-analyze under callgrind (the
# whole process: decoding, resampling, transforms, estimate) and the ratio
# of their instruction counts printed, one line a file.
# Usage: bench/cli/analysis-instructions.sh OTHER_ANALYZE THIS_ANALYZE FILE...
#   e.g. a build of the previous release against this one
#   (build/cli/selvane-analyze), on a few minutes of real music as FLAC,
#   MP3, Ogg and WAV.
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '2,9p' "$0" >&2
  exit 2
fi
other=$(realpath "$1")
this=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() { # program file
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$1" -q "$2" >/dev/null 2>"$work/log"
  awk '/^summary:/ { print $2 }' "$work/out"
}

printf '%-40s %15s %15s %7s\n' file other this ratio
for input in "$@"; do
  a=$(instructions "$other" "$input")
  b=$(instructions "$this" "$input")
  printf '%-40s %15s %15s %7s\n' "$(basename "$input")" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b / a }')"
done

#!/usr/bin/env bash
# The README's recipe for spreading a library over machines with GNU
# parallel, run on this machine as two "machines" (-S 1/:,1/:, ":" being the
# local one): the merged JSON Lines must hold exactly what one run over the
# whole library gives, each file once, names with blanks included.
# Usage: scripts/test.d/parallel.sh <build-dir>
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: parallel.sh <build-dir>}
analyze=$(realpath "$build/bin/selvane-analyze")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

library="$work/music library"
mkdir -p "$library/album one" "$library/album two"
for i in 1 2 3 4 5; do
  ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=432:sample_rate=44100:duration=1" "$library/album one/track $i.flac"
  ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" "$library/album two/track $i.wav"
done

# The recipe: paths go to each job's standard input, 3 at a time.
find "$library" -type f \( -iname '*.flac' -o -iname '*.wav' \) -print0 |
  parallel --will-cite --pipe --recend '\0' -N 3 -S 1/:,1/: \
    "$analyze" --files-from - -0 --json >"$work/merged.jsonl"

"$analyze" --json "$library" >"$work/single.jsonl"
if ! diff <(sort "$work/merged.jsonl") <(sort "$work/single.jsonl") >&2; then
  echo "parallel: the merged results differ from a single run's" >&2
  exit 1
fi
echo "parallel: $(wc -l <"$work/merged.jsonl") files analysed over two job slots, merged as one run gives them"

#!/usr/bin/env bash
# Tries the tuning estimate of selvane-analyze on recordings made outside the
# program: piano-like pieces played by sox's plucked-string synthesis at known
# tunings, the same pieces slowed by 432/440 with sox's resampler, and speech
# spoken by espeak-ng. Prints one row per file: the tuning played, the
# estimate, its error in cents and its confidence.
# Usage: scripts/tuning-trials.sh [path of selvane-analyze]
set -euo pipefail
analyze=${1:-build/bin/selvane-analyze}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A melody over three-note chords in A minor, each chord 1.2 s, plucked and
# with a little reverb: semitones from A4 per note.
piece() { # tuning output
    local a4=$1 out=$2 parts=() i=0
    for chord in "-24 -17 -12 0" "-28 -21 -16 3" "-21 -14 -9 7" "-26 -19 -14 5" \
                 "-24 -17 -12 12" "-28 -21 -16 8" "-21 -14 -9 10" "-26 -19 -14 2"; do
        local tones=()
        for s in $chord; do
            tones+=(pluck "$(awk -v a="$a4" -v s="$s" 'BEGIN { printf "%.6f", a * 2 ^ (s / 12) }')")
        done
        sox -r 44100 -c 4 -n -c 1 "$work/part$i.wav" synth 1.2 "${tones[@]}" remix -
        parts+=("$work/part$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "${parts[@]}" "$out" reverb 30 norm -3
}

for a4 in 428 432 436.5 440 444; do
    piece "$a4" "$work/piano-$a4.wav"
    sox "$work/piano-$a4.wav" "$work/piano-$a4-slowed.wav" speed 0.981818181818 rate -v 44100
done
espeak-ng -w "$work/speech-en.wav" "Good evening. Tonight we talk about recording levels, \
microphones and the way a room changes the sound of a voice. Please sit back and listen."
espeak-ng -v de -w "$work/speech-de.wav" "Guten Tag. Die Stimmung eines Instruments wird in \
Hertz gemessen, und der Kammerton liegt meistens bei vierhundertvierzig Hertz."

# The error is taken on the circle of one semitone: a piece played at 420 Hz
# reads as 445 Hz, a semitone higher, inside the reported range.
printf '%-26s %9s %9s %8s %6s\n' file played estimate error confidence
for file in "$work"/piano-*.wav "$work"/speech-*.wav; do
    name=$(basename "$file" .wav)
    played=$(sed -E 's/^piano-([0-9.]+).*/\1/; t; s/.*/-/' <<<"$name")
    [[ $name == *slowed ]] && played=$(awk -v a="$played" 'BEGIN { printf "%.2f", a * 432 / 440 }')
    # The last four CSV columns: a4_hz, cents, confidence, reliable.
    "$analyze" --csv "$file" | tail -1 | awk -F, -v n="$name" -v p="$played" '{
        a4 = $(NF-3); conf = $(NF-1)
        if ($NF != "true") { printf "%-26s %9s %9s %8s %6s\n", n, p, "none", "-", conf; next }
        if (p == "-") err = "-"
        else { c = 1200 * log(a4 / p) / log(2); err = sprintf("%+.2f", c - 100 * int(c / 100 + (c < 0 ? -0.5 : 0.5))) }
        printf "%-26s %9s %9s %8s %6s\n", n, p, a4, err, conf }'
done

/*
 * Synthesises test audio in a double-precision mix at 44,100 Hz and converts it to 16-bit samples.
 * Pitched pieces are built by addTone, which renders one note with stretched partials, an
 * envelope, optional decay and vibrato. addSequence places such notes step by step from a cyclic
 * list of chords. addDrums lays a seeded kick, snare and hi-hat pattern over a mix. Every piece
 * ends in toSamples, which normalises the peak, except whiteNoise, which writes its samples
 * directly. All randomness comes from fixed or caller-given seeds, so a given set of arguments
 * always yields the same samples.
 */
#include "MusicSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace selvane::testing {
namespace {

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Mix = std::vector<double>;

// One note's shape. It is built by aggregate initialisation in field order: semitones, start,
// length, amplitude, partials, inharmonicity, decay, vibrato cents.
struct Tone {
    int semitones;         // from A4
    double start;          // s
    double length;         // s
    double amplitude;      // of the fundamental; partial n has amplitude / n
    int partials;
    // With B = 0.0004, partial 8 lies at 8 × √(1.0256/1.0004) ≈ 8.100 × f, about 21.5 cents sharp.
    // Partial 1 is always exact.
    double inharmonicity;  // partial n at n × f × √(1 + B n²) / √(1 + B)
    double decaySeconds;   // 0: sustained
    double vibratoCents;   // 0: none; at 5.5 Hz
    bool oddPartialsOnly = false; // as a clarinet's: partials 1, 3, 5, ...
    double vibratoHz = 5.5;
};

Mix silentMix(double seconds) { return Mix(static_cast<size_t>(std::lround(seconds * kRate))); }

// Renders the note in sped-up time. For example, semitones 12, a4 440 and speed 1 give 880 Hz.
// Start, length, decay, attack, release and vibrato rate are all divided or multiplied by speed.
// Samples that fall past the end of the mix are dropped.
void addTone(Mix &mix, const Tone &tone, double a4, double speed)
{
    const double hz = a4 * speed * std::exp2(tone.semitones / 12.0);
    const double length = tone.length / speed;
    const double decay = tone.decaySeconds / speed;
    const double attack = 0.01 / speed, release = 0.03 / speed;
    const double vibratoHz = tone.vibratoHz * speed;
    std::vector<double> stretch(tone.partials);
    for (int n = 1; n <= tone.partials; ++n)
        stretch[n - 1] = n * std::sqrt((1.0 + tone.inharmonicity * n * n) / (1.0 + tone.inharmonicity));

    const size_t first = static_cast<size_t>(std::lround(tone.start / speed * kRate));
    const size_t count = static_cast<size_t>(std::lround(length * kRate));
    // The vibrato swings about the note's middle, so that the note's mean
    // pitch in cents is its tuned pitch: a swing started upwards with the
    // note lifts its mean by up to a tenth of the vibrato's width.
    const double vibratoMiddle = length / 2.0;
    double phase = 0.0; // of the fundamental, in cycles
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = i / kRate;
        // The envelope rises over 10 ms and falls over the last 30 ms. At t = 5 ms and speed 1 it
        // is 0.5, and it turns negative past the note's end, which the loop never reaches.
        double envelope = std::min({1.0, t / attack, (length - t) / release});
        if (decay > 0.0)
            envelope *= std::exp(-t / decay);
        double value = 0.0;
        // With oddPartialsOnly set, n steps 1, 3, 5, ... and still indexes stretch[n - 1]. Each
        // partial's amplitude is divided by n.
        for (int n = 1; n <= tone.partials; n += tone.oddPartialsOnly ? 2 : 1)
            value += std::sin(kTwoPi * stretch[n - 1] * phase) / n;
        mix[first + i] += tone.amplitude * envelope * value;
        // The vibrato is a frequency factor of 2^(c·sin/1200). For ±25 cents it swings between
        // about 0.9857 and 1.0145.
        const double vibrato = tone.vibratoCents == 0.0
                                   ? 1.0
                                   : std::exp2(tone.vibratoCents *
                                               std::sin(kTwoPi * vibratoHz * (t - vibratoMiddle)) / 1200.0);
        // The phase is accumulated sample by sample rather than computed as hz × t. This keeps the
        // waveform continuous while vibrato changes the frequency.
        phase += hz * vibrato / kRate;
    }
}

// A bar of four beats at 120 per minute: kick on 1 and 3, snare on 2 and 4,
// hi-hat on every half beat.
void addDrums(Mix &mix, double speed, double level)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    // A beat lasts 0.5 s at speed 1, which is 22,050 samples. Even beats (the 1st and 3rd) get a
    // kick, odd beats a snare. Each sound lasts 0.4 / speed s, cut off at the end of the mix.
    const double beat = 0.5 / speed;
    const size_t beatSamples = static_cast<size_t>(std::lround(beat * kRate));
    for (size_t start = 0, b = 0; start < mix.size(); start += beatSamples, ++b) {
        const size_t end = std::min(mix.size(), start + static_cast<size_t>(0.4 / speed * kRate));
        double kickPhase = 0.0, previous = 0.0;
        for (size_t n = start; n < end; ++n) {
            // `t` is measured in unsped seconds, so the decay constants and the kick's glide keep
            // their shape as speed changes.
            const double t = (n - start) / kRate * speed;
            double value;
            if (b % 2 == 0) { // kick: a thump falling from 150 to 50 Hz
                value = 0.8 * std::exp(-t / 0.15) * std::sin(kTwoPi * kickPhase);
                // The kick's frequency is 150 Hz at t = 0 and falls towards 50 Hz with a 30 ms
                // time constant.
                kickPhase += (50.0 + 100.0 * std::exp(-t / 0.03)) * speed / kRate;
            } else { // snare: noise and a short ringing body
                value = 0.4 * std::exp(-t / 0.06) * noise(random) +
                        0.3 * std::exp(-t / 0.1) * std::sin(kTwoPi * 185.0 * speed * (n - start) / kRate);
            }
            mix[n] += level * value;
        }
        // There are two hats per beat, on the beat and half a beat later, each 3,500 samples long.
        // Subtracting the previous noise value boosts the high frequencies.
        for (size_t half : {start, start + beatSamples / 2}) // hi-hat: high noise
            for (size_t n = half; n < std::min(mix.size(), half + size_t{3500}); ++n) {
                const double white = noise(random);
                mix[n] += level * 0.15 * std::exp(-static_cast<double>(n - half) / kRate * speed / 0.02) *
                          (white - previous);
                previous = white;
            }
    }
}

// Scaled to a peak of 0.7 of full scale (silence stays silent).
std::vector<int16_t> toSamples(const Mix &mix)
{
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    // An all-zero mix gets a gain of 0 instead of a division by zero. For example, a peak of 2.0
    // gives a gain of 0.35, so that sample becomes round(0.7 × 32767) = 22937.
    const double gain = peak > 0.0 ? 0.7 / peak : 0.0;
    std::vector<int16_t> samples(mix.size());
    for (size_t n = 0; n < mix.size(); ++n)
        samples[n] = static_cast<int16_t>(std::lround(mix[n] * gain * 32767.0));
    return samples;
}

// Repeats `notes`, each `step` seconds long, until `seconds` are filled.
void addSequence(Mix &mix, const std::vector<std::vector<int>> &notes, double step, Tone shape,
                 double seconds, double a4, double speed)
{
    // Step i starts at i × step unsped seconds and plays notes[i mod size]. With step 0.4 and 10
    // s, this gives steps 0 to 24. `notes` must not be empty. `shape` is a copy, so changing it
    // here does not affect the caller.
    for (size_t i = 0; i * step < seconds; ++i)
        for (int semitones : notes[i % notes.size()]) {
            shape.semitones = semitones;
            shape.start = i * step;
            addTone(mix, shape, a4, speed);
        }
}

Mix pianoMix(double a4, double seconds, double speed)
{
    // The mix holds seconds / speed of audio, while addSequence counts in unsped seconds. A faster
    // piece is therefore shorter but contains the same notes.
    Mix mix = silentMix(seconds / speed);
    const std::vector<std::vector<int>> melody = {{0}, {3}, {7}, {12}, {10}, {7}, {5}, {3},
                                                  {2}, {0}, {-2}, {-5}, {-4}, {0}, {3}, {8}};
    const std::vector<std::vector<int>> bass = {
        {-24, -17, -12}, {-28, -21, -16}, {-21, -14, -9}, {-26, -19, -14}}; // Am F C G
    // Melody notes start every 0.4 s but last 0.8 s, so each one overlaps the next. Both voices
    // have eight partials with B = 0.0004. The melody decays with a 1 s constant, the bass with 2
    // s.
    addSequence(mix, melody, 0.4, {0, 0, 0.8, 0.25, 8, 0.0004, 1.0, 0}, seconds, a4, speed);
    addSequence(mix, bass, 1.6, {0, 0, 1.6, 0.15, 8, 0.0004, 2.0, 0}, seconds, a4, speed);
    return mix;
}

} // namespace

std::vector<int16_t> pianoPiece(double a4, double seconds, double speed)
{
    return toSamples(pianoMix(a4, seconds, speed));
}

std::vector<int16_t> chordPiece(double a4, double seconds, double speed)
{
    Mix mix = silentMix(seconds / speed);
    const std::vector<std::vector<int>> chords = {
        {-21, -9, -5, -2}, {-24, -12, -5, 3}, {-28, -16, -9, 0}, {-26, -10, -4, 5}}; // C Am F G7
    // One chord per second, each held for exactly its step, with six harmonic partials and no
    // decay.
    addSequence(mix, chords, 1.0, {0, 0, 1.0, 0.12, 6, 0.0, 0.0, 0}, seconds, a4, speed);
    return toSamples(mix);
}

std::vector<int16_t> reedChords(double a4, double seconds, double speed)
{
    Mix mix = silentMix(seconds / speed);
    const std::vector<std::vector<int>> chords = {{-21, -17, -14, -9}, {-24, -12, -9, -5},
                                                  {-19, -15, -12, -7}, {-17, -13, -10, -5},
                                                  {-22, -18, -15, -10}, {-16, -12, -9, -2}};
    // With seven partials and oddPartialsOnly set, partials 1, 3, 5 and 7 sound.
    Tone reed{0, 0, 1.5, 0.15, 7, 0.0, 0.0, 0};
    reed.oddPartialsOnly = true;
    addSequence(mix, chords, 1.5, reed, seconds, a4, speed);
    return toSamples(mix);
}

std::vector<int16_t> vibratoMelody(double a4, double seconds, double speed)
{
    Mix mix = silentMix(seconds / speed);
    const std::vector<std::vector<int>> melody = {{-5}, {-3}, {0}, {2}, {3},  {2},
                                                  {0},  {-2}, {-5}, {-7}, {-5}, {0}};
    // Five partials, with 25 cents of vibrato at the default 5.5 Hz.
    addSequence(mix, melody, 0.6, {0, 0, 0.6, 0.3, 5, 0.0, 0.0, 25.0}, seconds, a4, speed);
    return toSamples(mix);
}

std::vector<int16_t> detunedMelody(double a4, double seconds, double detuneCents, unsigned seed)
{
    Mix mix = silentMix(seconds);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> detune(-detuneCents, detuneCents);
    const int melody[] = {-5, 0, 4, 7, 5, 2, -3, 0, 9, 7, 3, -2};
    constexpr double kStep = 0.5; // s
    for (size_t i = 0; i * kStep < seconds; ++i) {
        const Tone tone{melody[i % std::size(melody)], i * kStep, kStep, 0.5, 4, 0.0, 0.0, 0};
        // Each note gets its own detuned reference pitch. For example, +20 cents turns 440 Hz into
        // 440 × 2^(20/1200) ≈ 445.1 Hz. The notes do not take a speed argument.
        addTone(mix, tone, a4 * std::exp2(detune(random) / 1200.0), 1.0);
    }
    return toSamples(mix);
}

std::vector<int16_t> pianoWithDrums(double a4, double seconds, double speed)
{
    Mix mix = pianoMix(a4, seconds, speed);
    addDrums(mix, speed, 0.5);
    return toSamples(mix);
}

std::vector<int16_t> randomPiece(Timbre timbre, double a4, double seconds, unsigned seed)
{
    // The piece is fixed by the order of the draws, which all come from this one generator.
    // Reordering the draws changes what a given seed produces.
    std::mt19937 random(seed);
    auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random);
    };
    auto note = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    Tone melody{0, 0, 0, 0.3, 6, 0.0, 0.0, 0};
    Tone chord{0, 0, 0, 0.12, 6, 0.0, 0.0, 0};
    switch (timbre) {
    case Timbre::Piano:
    case Timbre::PianoWithDrums:
        melody.partials = chord.partials = 8;
        melody.inharmonicity = chord.inharmonicity = uniform(0.0001, 0.001);
        melody.decaySeconds = uniform(0.6, 1.5);
        chord.decaySeconds = 2.0 * melody.decaySeconds;
        break;
    // Organ keeps the defaults: six harmonic partials, no decay and no vibrato.
    case Timbre::Organ:
        break;
    case Timbre::Sung:
        melody.partials = 5;
        melody.vibratoCents = uniform(10.0, 40.0);
        melody.vibratoHz = uniform(4.5, 6.5);
        chord.amplitude = 0.08;
        break;
    }
    Mix mix = silentMix(seconds);
    for (double start = 0.0; start < seconds;) {
        chord.start = start;
        chord.length = uniform(1.0, 2.5);
        const int root = note(-36, -12);
        // The chord is the root, a minor or major third above it (3 or 4 semitones), and the
        // fifth. All three notes share one length, so they end together. The last chord or note
        // may run past `seconds`, where addTone cuts it off.
        for (int semitones : {root, root + note(3, 4), root + 7}) {
            chord.semitones = semitones;
            addTone(mix, chord, a4, 1.0);
        }
        start += chord.length;
    }
    for (double start = 0.0; start < seconds;) {
        melody.start = start;
        melody.length = uniform(0.25, 0.8);
        melody.semitones = note(-9, 15);
        addTone(mix, melody, a4, 1.0);
        start += melody.length;
    }
    if (timbre == Timbre::PianoWithDrums)
        addDrums(mix, 1.0, 0.5);
    return toSamples(mix);
}

std::vector<int16_t> drumLoop(double seconds)
{
    Mix mix = silentMix(seconds);
    addDrums(mix, 1.0, 1.0);
    return toSamples(mix);
}

std::vector<int16_t> whiteNoise(double seconds)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.25);
    // Unlike the other pieces, this one is not normalised. The noise has a standard deviation of
    // 0.25 and is clamped to ±1 before scaling.
    std::vector<int16_t> samples(static_cast<size_t>(std::lround(seconds * kRate)));
    for (auto &sample : samples)
        sample = static_cast<int16_t>(std::lround(std::clamp(noise(random), -1.0, 1.0) * 32767.0));
    return samples;
}

std::vector<int16_t> speechLike(double seconds)
{
    // Vowels a, i, u, e, o: their first three formants, Hz.
    const double formants[5][3] = {
        {730, 1090, 2440}, {270, 2290, 3010}, {300, 870, 2240}, {530, 1840, 2480}, {570, 840, 2410}};
    constexpr double kSyllable = 0.22; // s
    Mix mix = silentMix(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < mix.size(); ++i) {
        const double t = i / kRate;
        // The pitch wanders by three slow sines of 5, 3 and 2 semitones, added in the exponent,
        // around 140 Hz.
        const double f0 = 140.0 * std::exp2((5.0 * std::sin(kTwoPi * 0.45 * t) +
                                             3.0 * std::sin(kTwoPi * 1.3 * t + 1.0) +
                                             2.0 * std::sin(kTwoPi * 3.1 * t + 2.0)) / 12.0);
        const size_t syllable = static_cast<size_t>(t / kSyllable);
        // Since (syllable × 3) mod 5 steps 0, 3, 1, 4, 2, the vowels come in the order a, e, i, o,
        // u.
        const double *vowel = formants[(syllable * 3) % 5];
        const double inSyllable = std::fmod(t, kSyllable) / kSyllable;
        // Every seventh syllable (6, 13, ...) is silent, like a pause. The others rise and fall as
        // sin².
        const double envelope = syllable % 7 == 6 ? 0.0 : std::pow(std::sin(std::numbers::pi * inSyllable), 2);
        double value = 0.0;
        // Only harmonics below 4 kHz are summed. Each gets the sum of three peaks centred on the
        // formants. A harmonic right on a formant adds 1, and one 120 Hz away adds 0.5.
        for (int n = 1; n * f0 < 4000.0; ++n) {
            double gain = 0.0;
            for (int f = 0; f < 3; ++f) {
                const double off = (n * f0 - vowel[f]) / 120.0;
                gain += 1.0 / (1.0 + off * off);
            }
            value += gain / n * std::sin(kTwoPi * n * phase);
        }
        mix[i] = envelope * value;
        phase += f0 / kRate;
    }
    return toSamples(mix);
}

} // namespace selvane::testing

#pragma once

#include <cstdint>
#include <vector>

namespace selvane::testing {

// 44,100 Hz mono 16-bit pieces with an exactly known tuning, made in code.
// `a4` is the tuning (Hz) the notes are equal-tempered to. `speed` plays the
// piece slower or faster as a turntable would: every frequency times speed,
// every duration divided by it, so a piece at a4 and speed s holds the same
// pitches as one at a4 × s.

// Piano-like: a melody over bass chords, each note with eight partials that
// run sharp as a stiff string's do (inharmonicity 0.0004; the fundamental
// is tuned, the 8th partial lies 21 cents above 8 × f) and decay.
std::vector<int16_t> pianoPiece(double a4, double seconds, double speed = 1.0);

// Organ-like sustained four-note chords over three octaves, six harmonic
// partials each.
std::vector<int16_t> chordPiece(double a4, double seconds, double speed = 1.0);

// Reed-like close-voiced four-note chords between C3 and G4, partials 1, 3,
// 5 and 7, each chord held 1.5 s: partials of neighbouring notes lie a few
// hertz apart, closer than a short transform resolves.
std::vector<int16_t> reedChords(double a4, double seconds, double speed = 1.0);

// A legato melody sung with vibrato (5.5 Hz, ±25 cents), five partials.
std::vector<int16_t> vibratoMelody(double a4, double seconds, double speed = 1.0);

// A melody of sustained notes, each detuned from a4 at random (seeded) by
// up to ±detuneCents, as a choir or an out-of-tune band wanders around its
// tuning; four partials.
std::vector<int16_t> detunedMelody(double a4, double seconds, double detuneCents, unsigned seed = 5);

// What a random piece (below) is played on.
enum class Timbre {
    Piano,          // stiff strings, inharmonicity drawn from 0.0001..0.001, decaying
    Organ,          // sustained, harmonic partials
    Sung,           // legato with vibrato (4.5..6.5 Hz, ±10..40 cents)
    PianoWithDrums, // the piano with the drum loop under it
};

// A piece of random notes (seeded): a melody between C4 and C6 over random
// three-note chords between A1 and A4, equal-tempered to a4, each chord and
// note of random length, on the given timbre.
std::vector<int16_t> randomPiece(Timbre timbre, double a4, double seconds, unsigned seed);

// The piano piece with the drum loop mixed in.
std::vector<int16_t> pianoWithDrums(double a4, double seconds, double speed = 1.0);

// No steady pitch: a kick, snare and hi-hat loop at 120 beats per minute.
std::vector<int16_t> drumLoop(double seconds);

// No steady pitch: white noise at a quarter of full scale.
std::vector<int16_t> whiteNoise(double seconds);

// No steady pitch: a voice-like buzz whose pitch glides as speech does
// (90..220 Hz), shaped by vowel formants, in syllables.
std::vector<int16_t> speechLike(double seconds);

} // namespace selvane::testing

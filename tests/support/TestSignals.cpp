/*
 * Generates 16-bit test audio in code: a plain sine, and a looping cycle of three major triads
 * with four harmonics per note. Both are scaled to the int16 range by 32767.
 */
#include "TestSignals.h"

#include <cmath>
#include <numbers>

namespace selvane::testing {

std::vector<int16_t> sineSamples(double hz, double amplitude, double seconds, uint32_t rate)
{
    std::vector<int16_t> samples(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * n / rate)));
    return samples;
}

std::vector<int16_t> chordSequence(double a4, double seconds, uint32_t rate)
{
    // Semitones from A4 of each chord's notes: A3 C#4 E4, D4 F#4 A4, E4 G#4 B4.
    const int chords[3][3] = {{-12, -8, -5}, {-7, -3, 0}, {-5, -1, 2}};
    const double chordSeconds = 0.5;
    std::vector<int16_t> samples(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t n = 0; n < samples.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        // The chord index is the half-second slot of t modulo 3. For example, t = 1.2 s is slot 2
        // (E major), and t = 1.5 s wraps back to slot 0 (A major).
        const auto &chord = chords[static_cast<size_t>(t / chordSeconds) % 3];
        double value = 0.0;
        for (int semitones : chord) {
            const double hz = a4 * std::pow(2.0, semitones / 12.0);
            // Harmonic h adds 0.12/h, about 0.25 per note over four harmonics. Three notes
            // therefore stay under 0.75 of full scale, so the int16 cast cannot overflow.
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                value += 0.12 / harmonic * std::sin(2.0 * std::numbers::pi * hz * harmonic * t);
        }
        samples[n] = static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}

} // namespace selvane::testing

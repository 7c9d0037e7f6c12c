#pragma once

#include <vector>

namespace selvane {

// One fundamental a transform held.
struct TuningPitch {
    TuningPitch(float cents, float weight, float loudness)
        : cents(cents), weight(weight), loudness(loudness)
    {
    }
    // A pitch as precise as it is loud.
    TuningPitch(float cents, float weight) : TuningPitch(cents, weight, weight) {}

    float cents;  // deviation from the nearest note of the 440 Hz grid, [-50, 50)
    // How much it pulls the estimate: its amplitude, softly limited to the
    // band the estimate hears, times how precisely it is measured.
    float weight;
    // How much it counts in how well the pitches agree: its amplitude in
    // the band alone, so that a loud pitch that disagrees, however
    // imprecise, still says the audio holds no single tuning.
    float loudness;
};

// What the tuning estimate keeps of one transform.
struct TuningFrame {
    double startSeconds = 0.0;
    double seconds = 0.0; // the transform's length
    double tonalEnergy = 0.0;
    double totalEnergy = 0.0;
    std::vector<TuningPitch> pitches; // the fundamentals found
};

} // namespace selvane

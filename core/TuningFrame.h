#pragma once

#include <vector>

namespace selvane {

// One fundamental a transform held.
struct TuningPitch {
    float cents;  // deviation from the nearest note of the 440 Hz grid, [-50, 50)
    float weight; // its amplitude, softly limited to the band the estimate hears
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

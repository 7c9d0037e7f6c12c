#pragma once

#include "TuningEstimate.h"

#include <string>

namespace selvane {

// The tuning estimate in a sentence for the window: "A4 = 432.1 Hz, 31.5
// cents below 440 Hz (confidence 83 %)", "... cents above 440 Hz" ("0.0
// cents from 440 Hz" in between), or "No steady pitch was found in this
// audio" when the estimate is not reliable.
std::string tuningSentence(const TuningEstimate &tuning, const std::string &decimalSeparator);

// What the verdict badge tells on hovering: the sentence, then on a second
// line the reference search's result as labelFreq shows it, e.g.
// "Reference found: 433.3006 Hz".
std::string badgeToolTip(const TuningEstimate &tuning, float reference,
                         const std::string &decimalSeparator);

} // namespace selvane

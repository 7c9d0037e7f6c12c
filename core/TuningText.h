#pragma once

#include "TuningEstimate.h"

#include <string>

namespace selvane {

// The tuning estimate in a sentence for the window: "A4 = 432.07 ± 0.12 Hz,
// 31.5 cents below 440 Hz (confidence 83 %)", "... cents above 440 Hz"
// ("0.0 cents from 440 Hz" in between); "No steady pitch was found in this
// audio" when the estimate is not reliable, "No signal: the audio is
// silent" when there was nothing to hear.
std::string tuningSentence(const TuningEstimate &tuning, const std::string &decimalSeparator);

// "Tuning changes from 440.3 to 431.9 Hz at 0:31"; empty when it does not.
std::string tuningChangeSentence(const TuningEstimate &tuning, const std::string &decimalSeparator);

// Seconds as minutes and seconds, "0:31", "12:05".
std::string clockText(double seconds);

// What the verdict badge tells on hovering: the sentence, the change of
// tuning on a line of its own where there is one, then the reference
// search's result as labelFreq shows it, e.g. "Reference found: 433.3006
// Hz" (left out for silence, where it means nothing).
std::string badgeToolTip(const TuningEstimate &tuning, float reference,
                         const std::string &decimalSeparator);

} // namespace selvane

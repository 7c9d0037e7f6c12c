#pragma once

#include "TuningDetails.h"

#include <optional>
#include <string>

namespace selvane::picture {

// What one picture of the tuning shows: the tuning details of a measurement
// or a file, under a title.
struct PictureData {
    std::string title; // the file's name, or what was measured
    TuningDetails details;
    std::optional<float> reference; // Hz: the reference search's result, once there is one
    std::string decimalSeparator = ".";
};

} // namespace selvane::picture

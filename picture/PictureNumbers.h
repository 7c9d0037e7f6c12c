#pragma once

#include "PictureData.h"

#include <string>
#include <vector>

namespace selvane::picture {

// The numbers written beside the histogram, one line each: "A4 = 432.07 Hz",
// "-31.53 cents", "± 0.12 Hz (± 0.48 cents)", "Confidence 83 %",
// "20.1 s analysed", "Reference found: 433.3006 Hz", and where the tuning
// moves, "Tuning changes from 440.3 to 431.9 Hz at 0:31". Without a steady
// pitch the first three give way to "No steady pitch" ("No signal" for
// silence, which leaves out the reference too).
std::vector<std::string> pictureNumbers(const PictureData &data);

} // namespace selvane::picture

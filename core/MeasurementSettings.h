#pragma once

#include "NumericText.h"

#include <string_view>

namespace selvane {

enum class FieldColor { Red, Black }; // (255, 0, 0) rejected; (0, 0, 0) accepted

// textSec changed: a number of at least 1 second becomes captureSeconds.
FieldColor captureSecondsChanged(std::string_view text, const NumberFormat &format,
                                 float &captureSeconds);

// textBinLevelScale changed: accepted above 0.1; the value is not used.
FieldColor binLevelScaleChanged(std::string_view text, const NumberFormat &format);

} // namespace selvane

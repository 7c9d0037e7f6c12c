#pragma once

#include "FileCheckControls.h"
#include "MeasurementControls.h"

#include <string>

namespace selvane {

// What the window shows of a check of files running in the background (an
// analysis or a retuning): its share done on the progress bar and in words,
// and the controls given back when it is cancelled.
void showCheckStarted(MeasurementControls &measurement); // the badge hidden, the bar shown
void showCheckProgress(MeasurementControls &measurement, double share,
                       const std::string &decimalSeparator);
void showCheckCancelled(MeasurementControls &measurement, FileCheckControls &controls,
                        const std::string &note);

} // namespace selvane

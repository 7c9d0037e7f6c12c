#pragma once

#include <optional>
#include <string>

namespace selvane {

// What the main window is busy with. A measurement, a check of files and a
// retuning share the progress bar and the badge, so one runs at a time.
enum class Work { None, Measuring, CheckingFiles, Retuning };

// What the user asks the window to begin.
enum class Request {
    CheckFiles, // a drop, Open, Open Folder, or files named on the command line
    Start,      // a measurement
    Retune,     // Retune to 432 Hz
    Listen,     // Listen at 432 Hz, on or off
};

// The work under way, from what the window's parts say of themselves; should
// two ever claim to run, the first in this order counts.
Work workUnderWay(bool measuring, bool checkingFiles, bool retuning);

// Whether `request` may begin while `work` runs: std::nullopt when it may,
// else the note that tells the user why not and what to do.
std::optional<std::string> refusal(Work work, Request request);

// Esc stops the work under way, whichever it is, and nothing else.

} // namespace selvane

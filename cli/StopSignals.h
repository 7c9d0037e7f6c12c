#pragma once

#include <atomic>

namespace selvane::cli {

// Set by the first SIGINT, SIGTERM or SIGHUP once catchStopSignals() has
// run, so that the program can end its work and clean up; a second signal
// ends the process at once.
extern std::atomic<bool> stopRequested;

void catchStopSignals();

} // namespace selvane::cli

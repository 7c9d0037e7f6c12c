#pragma once

#include <atomic>

namespace selvane::cli {

// Set by the first SIGINT, SIGTERM or SIGHUP once catchStopSignals() has
// run, so that the program can end its work and clean up.
extern std::atomic<bool> stopRequested;

// A second signal ends the process at once, by that signal, after
// `onSecondSignal` (when given) has run in the signal handler: it must be
// async-signal-safe, and removes what the work in progress would have.
void catchStopSignals(void (*onSecondSignal)() = nullptr);

} // namespace selvane::cli

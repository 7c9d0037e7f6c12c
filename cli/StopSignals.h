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

// Every SIGINT, SIGTERM or SIGHUP only asks for the stop, for a program
// whose stop is short and must not be cut short (selvane-listen puts the
// sound server back as it was): a second Ctrl+C, or the hang-ups a closing
// terminal sends, let it finish.
void catchStopSignalsUntilStopped();

} // namespace selvane::cli

#pragma once

#include "Dropouts.h"
#include "MeasurementFigures.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace selvane::listen {

constexpr double kDefaultTargetA4 = kTargetA4; // Hz

struct ListenOptions {
    std::string output;       // the real output's sink name; empty: the default sink
    bool moveStreams = false; // make the virtual output the default and move streams onto it
    std::optional<double> fixedSourceA4; // Hz; empty: measure the tuning
    double targetA4 = kDefaultTargetA4;  // Hz
    const char *clientName = "selvane-listen";
};

struct ListenStatus {
    double sourceA4 = 0.0;   // Hz: the tuning the shift starts from
    bool measured = false;   // sourceA4 comes from a reliable estimate
    bool fixed = false;      // sourceA4 was given
    double shiftCents = 0.0; // the shift applied now
    double latencySeconds = 0.0;
    uint64_t underruns = 0;                        // dropouts of the output, of any cause
    DropoutCause lastDropout = DropoutCause::None; // why the latest happened
    bool realTime = false;                         // the audio thread runs with real-time priority
    std::string formatNote; // how the output's format was reduced for the shift, if it was
    std::string output;     // the real output played into
};

// Live retuning of what the computer plays: the virtual output
// "Selvane: A = 432 Hz" (sink selvane_432), its audio shifted from its
// tuning to the target and played into the real output. Everything is put
// back as it was when the session stops or is destroyed.
//
// Program thread: one thread makes every call.
class ListenSession {
public:
    explicit ListenSession(ListenOptions options);
    ~ListenSession();
    ListenSession(const ListenSession &) = delete;
    ListenSession &operator=(const ListenSession &) = delete;

    // Empty when listening has started, else why not (nothing is left behind).
    std::string start();

    struct Event {
        bool ended = false;  // listening has stopped; `message` says why
        std::string message; // when not ended: news worth a line, if any
    };
    // Call a few times a second: follows the real output when it goes away.
    Event poll();

    ListenStatus status();
    void stop(); // removes the virtual output and puts moved streams back

private:
    std::string followOutput();

    struct Parts;
    ListenOptions options_;
    std::unique_ptr<Parts> parts_;
};

} // namespace selvane::listen

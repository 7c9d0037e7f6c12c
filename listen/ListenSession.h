#pragma once

#include "Dropouts.h"
#include "ListenFailure.h"
#include "MeasurementFigures.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace selvane::listen {

constexpr double kDefaultTargetA4 = kTargetA4; // Hz

struct ListenOptions {
    std::string output;       // the real output's sink name; empty: the default sink
    bool moveStreams = false; // make the virtual output the default and move streams onto it
    std::optional<double> fixedSourceA4; // Hz; empty: measure the tuning
    double targetA4 = kDefaultTargetA4;  // Hz
    const char *clientName = "selvane-listen";
    // When set, a start gives up waiting for a slow server as soon as it
    // is (a stop was asked for meanwhile); the start then fails.
    const std::atomic<bool> *giveUp = nullptr;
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
    std::string realTimeHow; // how it was raised, or why not; empty until the audio thread ran
    std::string formatNote; // how the output's format was reduced for the shift, if it was
    std::string output;     // the real output played into
    // For a second or more next to nothing went out while sound came in.
    bool outputSilent = false;
};

// How the fronts warn of ListenStatus::outputSilent.
constexpr const char *kSilentOutputWarning = "no sound comes out while sound comes in";

struct ListenStart {
    // What an earlier run that was killed left behind and was put back
    // first, in a sentence; empty when nothing was.
    std::string putBack;
};

using ListenStartOutcome = std::variant<ListenStart, ListenFailure>;

// Live retuning of what the computer plays: the virtual output
// "Selvane: A = 432 Hz" (sink selvane_432), its audio shifted from its
// tuning to the target and played into the real output. Everything is put
// back as it was when the session stops or is destroyed; what a killed
// session leaves behind is put back at the next start.
//
// Program thread: one thread makes every call.
class ListenSession {
public:
    explicit ListenSession(ListenOptions options);
    ~ListenSession();
    ListenSession(const ListenSession &) = delete;
    ListenSession &operator=(const ListenSession &) = delete;

    // Listening has started, or why not (nothing is left behind).
    [[nodiscard]] ListenStartOutcome start();

    struct Event {
        bool ended = false;  // listening has stopped; `message` says why
        std::string message; // when not ended: news worth a line, if any
    };
    // Call a few times a second: follows the real output when it goes away.
    Event poll();

    ListenStatus status();
    double targetA4() const { return options_.targetA4; } // Hz
    // Removes the virtual output and puts moved streams back. Never waits
    // long for the server: what a hung server has not answered is done
    // when it goes on.
    void stop();

private:
    [[nodiscard]] ListenStartOutcome startParts();
    [[nodiscard]] ListenOutcome followOutput();

    struct Parts;
    ListenOptions options_;
    std::unique_ptr<Parts> parts_;
};

} // namespace selvane::listen

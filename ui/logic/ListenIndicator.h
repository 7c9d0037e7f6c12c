#pragma once

#include "ListenSession.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace selvane {

// What the window shows in the hint's place while it listens.
struct ListenIndicator {
    std::string text;    // "Listening at 432 Hz: 439.8 → 432 Hz, −31.6 c"
    bool warning = false; // the output is silent, or dropouts came lately
    std::string details; // for the tooltip: output, latency, dropouts
};

// The indicator for `status`, retuning to `targetA4`; `dropoutsLately`:
// the dropout count rose not long ago.
ListenIndicator listenIndicator(const listen::ListenStatus &status, double targetA4,
                                bool dropoutsLately);

// Whether dropouts came lately: the count rose within the last
// kDropoutsShownFor. Window thread.
class DropoutWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kDropoutsShownFor = std::chrono::seconds(10);

    bool lately(uint64_t count, Clock::time_point now);

private:
    uint64_t count_ = 0;
    Clock::time_point rose_{};
    bool roseOnce_ = false;
};

} // namespace selvane

#pragma once

#include <algorithm>

namespace selvane::listen {

// How much recorded audio the path works on: as much as time lets come, a
// little more for clocks that run fast, and a burst of at most kLargest.
// Audio beyond it came faster than it plays — what a stall of the program
// or the server piled up, handed over at once or as a fast catch-up — and
// is skipped, so that after a stall the newest audio plays and no backlog
// is written out as delay. Pure logic; one thread (the audio thread); times
// in seconds on any steady clock.
class InputBudget {
public:
    static constexpr double kLargest = 0.100; // s of audio at once
    static constexpr double kFastest = 1.02;  // s of audio per second that always pass

    explicit InputBudget(double now) : last_(now) {}

    // s of audio that may be worked on at `now`.
    double available(double now)
    {
        budget_ = std::min(kLargest, budget_ + (now - last_) * kFastest);
        last_ = now;
        return budget_;
    }
    void spend(double seconds) { budget_ = std::max(0.0, budget_ - seconds); }

private:
    double last_;
    double budget_ = kLargest;
};

} // namespace selvane::listen

#pragma once

#include <algorithm>

namespace selvane::listen {

// How late the audio thread wakes: the longest gap between two arrivals of
// recorded audio over the last 10 to 20 s, and from it the cushion the
// playback needs to ride over such gaps. Gaps longer than kStallSeconds are
// stalls (the process or the server stopped), which no cushion can cover:
// they are told but not sized for. Pure logic; one thread (the audio
// thread); times in seconds on any steady clock.
class WakeupJitter {
public:
    static constexpr double kSmallestCushion = 0.040; // s
    static constexpr double kLargestCushion = 0.200;  // s
    static constexpr double kCushionPerGap = 1.5;     // cushion / longest gap
    static constexpr double kStallSeconds = 1.0;
    static constexpr double kBucketSeconds = 10.0;

    // The audio thread woke with audio at `now`; the gap since the last time.
    double woke(double now)
    {
        const double gap = started_ ? now - last_ : 0.0;
        started_ = true;
        last_ = now;
        if (now - bucketStart_ >= kBucketSeconds) {
            previousLongest_ = currentLongest_;
            currentLongest_ = 0.0;
            bucketStart_ = now;
        }
        if (gap < kStallSeconds)
            currentLongest_ = std::max(currentLongest_, gap);
        return gap;
    }

    double longestGap() const { return std::max(currentLongest_, previousLongest_); }
    double cushionSeconds() const
    {
        return std::clamp(kCushionPerGap * longestGap(), kSmallestCushion, kLargestCushion);
    }

private:
    bool started_ = false;
    double last_ = 0.0;
    double bucketStart_ = 0.0;
    double currentLongest_ = 0.0;
    double previousLongest_ = 0.0;
};

} // namespace selvane::listen

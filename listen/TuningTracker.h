#pragma once

#include "SampleRing.h"
#include "TuningFollower.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace selvane::listen {

// Measures the tuning of what passes through (TuningWindow), on a thread of
// its own, and says which shift brings it to the target. The audio thread hands over the
// audio (push) and reads the shift (targetCents); neither waits for the
// measurement. With a fixed source tuning nothing is measured.
class TuningTracker {
public:
    TuningTracker(double rate, double targetA4, std::optional<double> fixedSourceA4);
    ~TuningTracker();
    TuningTracker(const TuningTracker &) = delete;
    TuningTracker &operator=(const TuningTracker &) = delete;

    // Audio thread: interleaved float frames, mixed to mono here.
    void push(const float *frames, int count, int channels);
    // Any thread: the shift the audio should glide to, in cents.
    double targetCents() const { return targetCents_.load(std::memory_order_relaxed); }

    struct Reading {
        double sourceA4 = 0.0; // Hz: the tuning the shift starts from
        bool measured = false; // sourceA4 comes from a reliable estimate
        bool fixed = false;    // sourceA4 was given
    };
    // Any thread but the audio thread.
    Reading reading() const;

private:
    void run(); // the tuning thread

    const double rate_;
    SampleRing ring_;
    std::vector<int16_t> mono_; // audio thread's scratch
    std::atomic<double> targetCents_;

    mutable std::mutex mutex_; // guards follower_ and stop_
    TuningFollower follower_;
    bool stop_ = false;
    std::condition_variable stopped_;
    std::thread thread_;
};

} // namespace selvane::listen

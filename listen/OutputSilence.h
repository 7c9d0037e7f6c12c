#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace selvane::listen {

// Tells when the output has gone silent while sound comes in: the audio
// thread counts the audible frames it takes in and sends out, the program
// thread compares the counts over each second or more.
class OutputSilence {
public:
    using Clock = std::chrono::steady_clock;

    explicit OutputSilence(double rate) : rate_(rate) {}

    // Audio thread: `frames` interleaved frames taken in, or sent out.
    void heard(const float *samples, size_t frames, int channels) { add(heard_, samples, frames, channels); }
    void sent(const float *samples, size_t frames, int channels) { add(sent_, samples, frames, channels); }

    // Whether any of `frames` interleaved frames can be heard.
    static bool audible(const float *samples, size_t frames, int channels);

    // Program thread: over the last second or more up to `now`, at least
    // half a second of sound came in and next to nothing went out. The
    // verdict holds until a second more has passed.
    bool silentWhileSoundComesIn(Clock::time_point now);

private:
    static void add(std::atomic<uint64_t> &count, const float *samples, size_t frames, int channels);

    const double rate_; // Hz
    std::atomic<uint64_t> heard_{0}; // audible frames, ever
    std::atomic<uint64_t> sent_{0};
    // Program thread.
    Clock::time_point since_{};
    uint64_t heardBefore_ = 0;
    uint64_t sentBefore_ = 0;
    bool silent_ = false;
};

} // namespace selvane::listen

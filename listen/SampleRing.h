#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvane::listen {

// A ring of 16-bit samples with one writer (the audio thread) and one reader
// (the tuning thread). Neither side waits or allocates. What does not fit
// is dropped and counted.
class SampleRing {
public:
    explicit SampleRing(size_t capacity) : samples_(capacity) {}

    // Writer.
    void write(const int16_t *samples, size_t count)
    {
        const size_t written = written_.load(std::memory_order_relaxed);
        const size_t room = samples_.size() - (written - read_.load(std::memory_order_acquire));
        if (count > room) {
            dropped_.fetch_add(count - room, std::memory_order_relaxed);
            count = room;
        }
        for (size_t i = 0; i < count; ++i)
            samples_[(written + i) % samples_.size()] = samples[i];
        written_.store(written + count, std::memory_order_release);
    }

    // Reader: appends every sample waiting to `into`.
    void readAll(std::vector<int16_t> &into)
    {
        const size_t read = read_.load(std::memory_order_relaxed);
        const size_t written = written_.load(std::memory_order_acquire);
        for (size_t i = read; i != written; ++i)
            into.push_back(samples_[i % samples_.size()]);
        read_.store(written, std::memory_order_release);
    }

    size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::vector<int16_t> samples_;
    std::atomic<size_t> written_{0};
    std::atomic<size_t> read_{0};
    std::atomic<size_t> dropped_{0};
};

} // namespace selvane::listen

#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace selvane::engine {

// The ring between the sound server's thread, which writes recorded samples,
// and the program's thread, which takes them out or looks at the newest ones.
// It keeps the newest audio: a write into a full ring overwrites the oldest
// samples that were not taken yet.
//
// One writer thread and one reader thread; every method holds the ring's
// mutex only for a copy, so neither side waits for the other's work.
class RecordingBuffer {
public:
    explicit RecordingBuffer(size_t capacitySamples);

    size_t capacity() const { return storage_.size(); }

    // Sound server thread: appends samples, dropping the oldest untaken ones
    // when the ring is full.
    void write(const int16_t *samples, size_t count);

    // Program thread: samples written and not yet taken.
    size_t waiting() const;

    // Program thread: moves the oldest `count` waiting samples into `out`.
    // Takes nothing and returns false when fewer are waiting.
    bool take(int16_t *out, size_t count);

    // Program thread: copies the newest min(count, recorded) samples into
    // `out`, whether taken or not, and returns how many. Takes nothing.
    size_t copyNewest(int16_t *out, size_t count) const;

    // Program thread: copies the `count` samples that end `back` samples
    // before the oldest waiting one (audio already taken, still in the ring).
    // Takes nothing; false when the ring no longer holds them all.
    bool copyTaken(int16_t *out, size_t count, size_t back) const;

    // Any thread: samples overwritten before anyone took them, since the
    // ring was made.
    uint64_t dropped() const;

private:
    void copyOut(uint64_t from, int16_t *out, size_t count) const;

    mutable std::mutex mutex_;
    std::vector<int16_t> storage_;
    uint64_t written_ = 0; // samples ever written
    uint64_t taken_ = 0;   // samples ever taken or overwritten before being taken
    uint64_t dropped_ = 0; // samples overwritten before being taken
};

} // namespace selvane::engine

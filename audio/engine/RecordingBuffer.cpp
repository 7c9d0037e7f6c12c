/*
 * Runs a ring of int16 samples indexed by two ever-growing counters, `written_` and `taken_`,
 * whose difference is what waits; a counter maps into storage modulo the capacity. `write`
 * advances `written_` and pushes `taken_` past anything overwritten, counting it in `dropped_`.
 * The readers copy through `copyOut`, which splits a copy that wraps past the end into two
 * memcpys.
 */
#include "RecordingBuffer.h"

#include <algorithm>
#include <cstring>

namespace selvane::engine {

// A capacity of 0 is raised to 1, so the modulo in `write` and `copyOut` never divides by zero.
RecordingBuffer::RecordingBuffer(size_t capacitySamples)
    : storage_(std::max<size_t>(capacitySamples, 1))
{
}

void RecordingBuffer::write(const int16_t *samples, size_t count)
{
    const size_t capacity = storage_.size();
    std::lock_guard lock(mutex_);
    // Only the newest `capacity` samples of a long write can survive it.
    if (count > capacity) {
        samples += count - capacity;
        written_ += count - capacity;
        count = capacity;
    }
    size_t at = written_ % capacity;
    const size_t first = std::min(count, capacity - at);
    std::memcpy(storage_.data() + at, samples, first * sizeof(int16_t));
    std::memcpy(storage_.data(), samples + first, (count - first) * sizeof(int16_t));
    written_ += count;
    // With capacity 4, `written_` 6 and `taken_` 1, `oldestKept` is 2: one untaken sample was
    // overwritten, so `dropped_` grows by 1 and `taken_` becomes 2.
    const uint64_t oldestKept = written_ - std::min<uint64_t>(written_, capacity);
    if (oldestKept > taken_) {
        dropped_ += oldestKept - taken_;
        taken_ = oldestKept;
    }
}

uint64_t RecordingBuffer::dropped() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

size_t RecordingBuffer::waiting() const
{
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(written_ - taken_);
}

bool RecordingBuffer::take(int16_t *out, size_t count)
{
    std::lock_guard lock(mutex_);
    if (written_ - taken_ < count)
        return false;
    copyOut(taken_, out, count);
    taken_ += count;
    return true;
}

size_t RecordingBuffer::copyNewest(int16_t *out, size_t count) const
{
    std::lock_guard lock(mutex_);
    count = static_cast<size_t>(std::min<uint64_t>({count, written_, storage_.size()}));
    copyOut(written_ - count, out, count);
    return count;
}

bool RecordingBuffer::copyTaken(int16_t *out, size_t count, size_t back) const
{
    std::lock_guard lock(mutex_);
    const uint64_t oldestKept = written_ > storage_.size() ? written_ - storage_.size() : 0;
    // The first test guards the second, so `taken_ - back - count` cannot wrap below zero.
    if (taken_ < uint64_t{count} + back || taken_ - back - count < oldestKept)
        return false;
    copyOut(taken_ - back - count, out, count);
    return true;
}

// Caller holds the mutex; [from, from + count) lies within the newest
// capacity() samples written.
void RecordingBuffer::copyOut(uint64_t from, int16_t *out, size_t count) const
{
    const size_t capacity = storage_.size();
    const size_t at = from % capacity;
    const size_t first = std::min(count, capacity - at);
    std::memcpy(out, storage_.data() + at, first * sizeof(int16_t));
    std::memcpy(out + first, storage_.data(), (count - first) * sizeof(int16_t));
}

} // namespace selvane::engine

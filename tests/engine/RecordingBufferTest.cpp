#include "RecordingBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace selvane::engine {
namespace {

std::vector<int16_t> ramp(int16_t first, size_t count)
{
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

TEST(RecordingBuffer, TakesInWriteOrderAcrossTheWrap)
{
    RecordingBuffer buffer(8);
    std::vector<int16_t> out(5);
    buffer.write(ramp(0, 6).data(), 6);
    ASSERT_TRUE(buffer.take(out.data(), 5));
    buffer.write(ramp(6, 5).data(), 5); // wraps around the end of the storage
    EXPECT_EQ(buffer.waiting(), 6u);
    ASSERT_TRUE(buffer.take(out.data(), 5));
    EXPECT_EQ(out, ramp(5, 5));
    EXPECT_EQ(buffer.waiting(), 1u);
}

TEST(RecordingBuffer, TakesNothingWhenTooFewWait)
{
    RecordingBuffer buffer(8);
    buffer.write(ramp(0, 3).data(), 3);
    std::vector<int16_t> out(4, -1);
    EXPECT_FALSE(buffer.take(out.data(), 4));
    EXPECT_EQ(buffer.waiting(), 3u);
    EXPECT_EQ(out, std::vector<int16_t>(4, -1));
}

TEST(RecordingBuffer, OverflowKeepsTheNewestSamples)
{
    struct Case {
        std::vector<size_t> writes; // sizes of successive writes of a running ramp
        uint64_t dropped;           // samples overwritten unread
    };
    // Small writes that overflow, one write longer than the whole ring, and
    // writes that just fill it.
    for (const Case &c : {Case{{5, 5, 5}, 7}, Case{{3, 20}, 15}, Case{{8, 8}, 8}, Case{{4, 4}, 0}}) {
        RecordingBuffer buffer(8);
        int16_t next = 0;
        for (size_t count : c.writes) {
            buffer.write(ramp(next, count).data(), count);
            next = static_cast<int16_t>(next + count);
        }
        ASSERT_EQ(buffer.waiting(), 8u);
        EXPECT_EQ(buffer.dropped(), c.dropped);
        std::vector<int16_t> out(8);
        ASSERT_TRUE(buffer.take(out.data(), 8));
        EXPECT_EQ(out, ramp(static_cast<int16_t>(next - 8), 8));
    }
}

TEST(RecordingBuffer, AudioTakenInTimeIsNeverCountedAsDropped)
{
    RecordingBuffer buffer(8);
    std::vector<int16_t> out(6);
    for (int16_t next = 0; next < 600; next = static_cast<int16_t>(next + 6)) {
        buffer.write(ramp(next, 6).data(), 6);
        ASSERT_TRUE(buffer.take(out.data(), 6));
    }
    EXPECT_EQ(buffer.dropped(), 0u);
    buffer.write(ramp(0, 6).data(), 6);
    buffer.write(ramp(6, 6).data(), 6);
    EXPECT_EQ(buffer.dropped(), 4u) << "only the unread samples a write overwrote";
}

TEST(RecordingBuffer, NewestIgnoresWhatWasTakenAndTakesNothing)
{
    RecordingBuffer buffer(8);
    buffer.write(ramp(0, 6).data(), 6);
    std::vector<int16_t> out(6);
    ASSERT_TRUE(buffer.take(out.data(), 6));

    std::vector<int16_t> newest(3);
    EXPECT_EQ(buffer.copyNewest(newest.data(), 3), 3u);
    EXPECT_EQ(newest, ramp(3, 3));
    EXPECT_EQ(buffer.waiting(), 0u);

    std::vector<int16_t> more(20);
    EXPECT_EQ(buffer.copyNewest(more.data(), 20), 6u) << "only what was recorded";
}

// The transforms overlapping those taken come from audio already taken,
// while the ring still holds it, and never from audio not yet taken.
TEST(RecordingBuffer, CopiesTakenAudioWhileTheRingHoldsIt)
{
    RecordingBuffer buffer(16);
    std::vector<int16_t> out(4, -1);
    buffer.write(ramp(0, 12).data(), 12);
    EXPECT_FALSE(buffer.copyTaken(out.data(), 4, 0)); // nothing taken yet
    ASSERT_TRUE(buffer.take(out.data(), 8));
    ASSERT_TRUE(buffer.copyTaken(out.data(), 4, 2));
    EXPECT_EQ(out, ramp(2, 4));
    EXPECT_FALSE(buffer.copyTaken(out.data(), 4, 5)); // would start before the first sample
    EXPECT_EQ(buffer.waiting(), 4u);                  // took nothing

    buffer.write(ramp(12, 10).data(), 10); // overwrites samples 0..5
    EXPECT_FALSE(buffer.copyTaken(out.data(), 4, 0)); // 4..7, of which 4 and 5 are gone
    std::vector<int16_t> two(2);
    ASSERT_TRUE(buffer.copyTaken(two.data(), 2, 0));
    EXPECT_EQ(two, ramp(6, 2));
}

TEST(RecordingBuffer, WriterAndReaderThreadsSeeEverySampleInOrder)
{
    // Run under ThreadSanitizer, this also shows the two sides are race-free.
    constexpr size_t kTotal = 200000;
    RecordingBuffer buffer(kTotal); // large enough that nothing is overwritten
    std::thread writer([&] {
        for (size_t at = 0; at < kTotal; at += 100)
            buffer.write(ramp(static_cast<int16_t>(at), 100).data(), 100);
    });
    std::vector<int16_t> chunk(1000), level(100);
    size_t taken = 0;
    bool inOrder = true;
    while (taken < kTotal) {
        buffer.copyNewest(level.data(), level.size());
        if (buffer.take(chunk.data(), chunk.size())) {
            inOrder &= chunk == ramp(static_cast<int16_t>(taken), chunk.size());
            taken += chunk.size();
        }
    }
    writer.join();
    EXPECT_TRUE(inOrder);
}

} // namespace
} // namespace selvane::engine

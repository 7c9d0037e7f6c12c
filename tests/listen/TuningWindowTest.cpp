// The tuning measured as a stream passes: its window slides, and a new
// section is followed within seconds.

#include "ListenAudio.h"
#include "MusicSignals.h"

#include "TuningFollower.h"
#include "TuningWindow.h"

#include <gtest/gtest.h>

using namespace selvane;
using namespace selvane::listentest;

namespace {

constexpr double kRate = 44100.0;
// Chunks are cut from the start of the samples; the last may be shorter than this.
constexpr size_t kChunk = 22050; // half a second, about as the tuning thread takes it

// Feeds `samples` in chunks; calls `seen(secondsFed, estimate)` after each
// chunk that was measured.
template <typename Seen>
void feed(listen::TuningWindow &window, const std::vector<int16_t> &samples, double &fed, Seen seen)
{
    for (size_t at = 0; at < samples.size(); at += kChunk) {
        const std::vector<int16_t> chunk(samples.begin() + at,
                                         samples.begin() + std::min(samples.size(), at + kChunk));
        // Counted before the add, so the seconds handed to `seen` include this chunk.
        fed += chunk.size() / kRate;
        // Only a chunk the window measured gives a new estimate.
        if (window.add(chunk))
            seen(fed, window.estimate());
    }
}

bool followable(const TuningEstimate &estimate)
{
    return estimate.reliable && estimate.uncertaintyCents <= listen::kLargestUncertaintyCents;
}

TEST(TuningWindow, SlidesOverTheLastTwentySeconds)
{
    listen::TuningWindow window(kRate);
    double fed = 0.0, held = 0.0;
    TuningEstimate last;
    feed(window, selvane::testing::pianoPiece(440.0, 90.0), fed,
         [&](double, const TuningEstimate &e) {
             // The most the window ever held, taken over 90 s of one piece: it must grow to its
             // length and no further.
             held = std::max(held, window.secondsHeld());
             last = e;
         });
    EXPECT_LE(held, listen::TuningWindow::kWindowSeconds + 1.0);
    EXPECT_GE(held, listen::TuningWindow::kWindowSeconds - 1.0);
    ASSERT_TRUE(followable(last));
    EXPECT_NEAR(centsFrom(440.0, last.a4Hz), 0.0, 1.0);
}

TEST(TuningWindow, FollowsANewSectionWithinTenSeconds)
{
    struct Case {
        double from, to; // Hz
    };
    // Changes from 8 Hz down to 1 Hz; 440 to 439 Hz is about -3.9 cents, 440 to 441.5 Hz about
    // +5.9.
    for (const Case c : {Case{440.0, 445.0}, Case{440.0, 438.0}, Case{432.0, 440.0},
                         Case{440.0, 441.5}, Case{440.0, 439.0}}) {
        listen::TuningWindow window(kRate);
        double fed = 0.0;
        // 30 s of the old section fill the window with it first; its estimates are not checked.
        feed(window, selvane::testing::pianoPiece(c.from, 30.0), fed,
             [](double, const TuningEstimate &) {});
        std::optional<double> followedAfter;
        bool wrongWay = false;
        // The seconds fed when the new section starts, so `now - change` is the time since the
        // switch.
        const double change = fed;
        feed(window, selvane::testing::pianoPiece(c.to, 20.0), fed,
             [&](double now, const TuningEstimate &e) {
                 if (!followable(e))
                     return;
                 // Within a cent of the new tuning counts as followed; only the first such time is
                 // kept.
                 const bool atNew = std::abs(centsFrom(c.to, e.a4Hz)) < 1.0;
                 if (atNew && !followedAfter)
                     followedAfter = now - change;
                 // Firmly between the two is neither section: never followed.
                 if (std::abs(centsFrom(c.to, e.a4Hz)) > 2.0 &&
                     std::abs(centsFrom(c.from, e.a4Hz)) > 2.0) {
                     wrongWay = true;
                     ADD_FAILURE() << "followable " << e.a4Hz << " ± " << e.uncertaintyCents
                                   << " c at " << now - change << " s";
                 }
             });
        ASSERT_TRUE(followedAfter) << c.from << " -> " << c.to;
        EXPECT_LE(*followedAfter, 10.0) << c.from << " -> " << c.to;
        EXPECT_FALSE(wrongWay) << c.from << " -> " << c.to;
    }
}

} // namespace

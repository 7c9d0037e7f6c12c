// Which tuning is followed, and how the shift glides to it.

#include "TuningFollower.h"

#include <gtest/gtest.h>

using namespace selvane;
using namespace selvane::listen;

namespace {

TuningEstimate estimateAt(double a4Hz, bool reliable = true, double uncertaintyCents = 0.5)
{
    TuningEstimate estimate;
    estimate.reliable = reliable;
    estimate.a4Hz = a4Hz;
    estimate.uncertaintyCents = uncertaintyCents;
    return estimate;
}

// The follower is built with the target A4 first; with no fixed source, 440 Hz is assumed, so the
// shift starts at 1200·log2(432/440) ≈ -31.77 cents.
TEST(TuningFollower, Assumes440UntilTheFirstReliableEstimate)
{
    TuningFollower follower(432.0, std::nullopt);
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 440.0);
    EXPECT_NEAR(follower.shiftCents(), -31.77, 0.01);
    EXPECT_FALSE(follower.update(estimateAt(437.0, false)));
    EXPECT_FALSE(follower.measured());
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 440.0);

    EXPECT_TRUE(follower.update(estimateAt(438.5)));
    EXPECT_TRUE(follower.measured());
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 438.5);
    EXPECT_NEAR(follower.shiftCents(), centsBetween(438.5, 432.0), 1e-9);
}

TEST(TuningFollower, AVagueEstimateIsNotFollowed)
{
    // The first seconds of a 439.8 Hz piece can read 444.4 Hz give or take
    // 15 cents: 440 Hz holds until the estimate is known within 2 cents.
    TuningFollower follower(432.0, std::nullopt);
    // Rejected at 15 and at 2.1 cents, accepted at 2.0: an uncertainty of exactly 2 cents still
    // counts as known.
    EXPECT_FALSE(follower.update(estimateAt(444.4, true, 15.0)));
    EXPECT_FALSE(follower.update(estimateAt(444.4, true, 2.1)));
    EXPECT_FALSE(follower.measured());
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 440.0);
    EXPECT_TRUE(follower.update(estimateAt(439.8, true, 2.0)));
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 439.8);
    // A vague estimate is not followed later either, though a firm one was followed before.
    EXPECT_FALSE(follower.update(estimateAt(444.4, true, 3.0))); // nor later
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 439.8);
}

// One cent at 440 Hz: 440.2 and 439.8 are about ±0.79 cents away and held; 440.3 and 439.7 are
// about ±1.18 cents away and followed.
TEST(TuningFollower, FollowsChangesOfACentOrMoreOnly)
{
    struct Case {
        double next;
        bool followed;
    };
    // From 440 Hz: one cent is 0.254 Hz there.
    for (const Case c : {Case{440.2, false}, Case{439.8, false}, Case{440.3, true},
                         Case{439.7, true}, Case{445.0, true}}) {
        TuningFollower follower(432.0, std::nullopt);
        ASSERT_TRUE(follower.update(estimateAt(440.0)));
        EXPECT_EQ(follower.update(estimateAt(c.next)), c.followed) << c.next;
        EXPECT_DOUBLE_EQ(follower.sourceA4(), c.followed ? c.next : 440.0) << c.next;
    }
}

TEST(TuningFollower, FollowsASmallChangeKnownBetter)
{
    // A new section's first firm estimate is its vaguest.
    TuningFollower follower(432.0, std::nullopt);
    ASSERT_TRUE(follower.update(estimateAt(438.35, true, 1.8)));
    EXPECT_FALSE(follower.update(estimateAt(438.25, true, 1.5)));
    EXPECT_TRUE(follower.update(estimateAt(438.18, true, 1.0)));
    EXPECT_DOUBLE_EQ(follower.sourceA4(), 438.18);
    EXPECT_FALSE(follower.update(estimateAt(438.1, true, 0.9)));
    EXPECT_TRUE(follower.update(estimateAt(438.1, true, 0.6)));
}

TEST(TuningFollower, AFixedTuningIgnoresEstimates)
{
    // The second argument fixes the source tuning: from 432 Hz to 440 Hz is +31.77 cents, and
    // estimates never change it.
    TuningFollower follower(440.0, 432.0);
    EXPECT_FALSE(follower.update(estimateAt(438.0)));
    EXPECT_TRUE(follower.fixed());
    EXPECT_FALSE(follower.measured());
    EXPECT_NEAR(follower.shiftCents(), 31.77, 0.01);
}

TEST(PitchGlide, MovesLinearlyToTheTargetOverTwoSeconds)
{
    // 20 cents over two seconds is 10 cents per second: -25 after 0.5 s, -20 after 1 s, and the
    // target after 1.5 more s.
    PitchGlide glide(-30.0);
    glide.setTarget(-10.0);
    EXPECT_NEAR(glide.advance(0.5), -25.0, 1e-9);
    EXPECT_NEAR(glide.advance(0.5), -20.0, 1e-9);
    EXPECT_NEAR(glide.advance(1.5), -10.0, 1e-9); // stops at the target
    EXPECT_NEAR(glide.advance(1.0), -10.0, 1e-9);
}

TEST(PitchGlide, ANewTargetStartsAFreshGlideFromWhereItIs)
{
    PitchGlide glide(0.0);
    glide.setTarget(20.0);
    glide.advance(1.0); // halfway: 10
    // The fresh glide runs from 10 to 0 over two seconds, 5 cents per second; setting 0 again does
    // not restart it, or 2.5 would remain after the next second.
    glide.setTarget(0.0);
    EXPECT_NEAR(glide.advance(1.0), 5.0, 1e-9);
    glide.setTarget(0.0); // the same target again changes nothing
    EXPECT_NEAR(glide.advance(1.0), 0.0, 1e-9);
}

} // namespace

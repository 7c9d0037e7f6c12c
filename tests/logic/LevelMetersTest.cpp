/*
 * Checks that LevelMeters sets a cover over a level bar and a needle on a dial from the engine's
 * level. RecordingMeters answers the size queries with fixed widths and logs each setter in order,
 * and ScriptedEngine supplies the level, its failure and a stalled channel. A test calls layOut()
 * first and then tick() with a channel handle. The cover's left edge is the level times the bar
 * width, the needle is derived from half the dial width, and a failed or stalled read is told
 * apart from a plain level.
 */
#include "LevelMeters.h"

#include "ScriptedEngine.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

// The geometry queries return constants, so every expected position in the tests below is a fixed
// number.
struct RecordingMeters : MeterControls {
    // The starting values are nonzero, so a test can tell that layOut() overwrote them.
    float coverLeft = 2280, coverTop = 240, coverW = 2535, coverH = 255;
    float x1 = 2640, y1 = 840, x2 = 2640, y2 = 3480;
    // One letter per setter call: uppercase for the cover and the needle's second end, lowercase
    // for its first end.
    std::vector<char> order;

    float dialWidth() const override { return 4710; }
    float dialScaleWidth() const override { return 4680; }
    float barWidth() const override { return 4530; }
    float barHeight() const override { return 225; }
    float coverWidth() const override { return coverW; }
    void setCoverLeft(float v) override { coverLeft = v, order.push_back('L'); }
    void setCoverTop(float v) override { coverTop = v, order.push_back('T'); }
    void setCoverWidth(float v) override { coverW = v, order.push_back('W'); }
    void setCoverHeight(float v) override { coverH = v, order.push_back('H'); }
    void setNeedleX1(float v) override { x1 = v, order.push_back('x'); }
    void setNeedleY1(float v) override { y1 = v, order.push_back('y'); }
    void setNeedleX2(float v) override { x2 = v, order.push_back('X'); }
    void setNeedleY2(float v) override { y2 = v, order.push_back('Y'); }
};

class Meters : public testing::Test {
protected:
    test::ScriptedEngine engine;
    RecordingMeters controls;
    LevelMeters meters{engine, controls};
};

TEST_F(Meters, LayOutCoversTheBarAndStandsTheNeedleUp)
{
    meters.layOut();
    // Cover left before width, top before height, then the needle's second end before its first, y
    // before x.
    EXPECT_EQ(controls.order, (std::vector<char>{'L', 'W', 'T', 'H', 'Y', 'X', 'y', 'x'}));
    EXPECT_EQ(controls.coverLeft, 0);
    EXPECT_EQ(controls.coverW, 4530);
    EXPECT_EQ(controls.coverTop, 0);
    EXPECT_EQ(controls.coverH, 225);
    // 2340 is half of dialScaleWidth's 4680, so the laid-out needle stands straight up.
    EXPECT_EQ(controls.x1, 2340);
    EXPECT_EQ(controls.x2, 2340);
    EXPECT_EQ(controls.y1, 900);
    EXPECT_EQ(controls.y2, 2520);
}

TEST_F(Meters, TickFollowsTheLevel)
{
    meters.layOut();
    const float h = 2355; // half the outer width
    // Cover left is the level times the bar width of 4530: 0.5 gives 2265 and 1.5 gives 6795.
    // Levels 0 and 1 put the needle mirrored about h.
    const struct { float level, left, x1, y1, x2, y2; } cases[] = {
        {0.0f, 0, h - 2008.6f, 1267.2f, h - 507.9f, 2724.7f},
        {0.5f, 2265, h, 418, h, 2510},
        {1.0f, 4530, h + 2008.6f, 1267.2f, h + 507.9f, 2724.7f},
        {1.5f, 6795, h + 2798.8f, 3299.8f, h + 707.7f, 3238.7f}}; // not clamped
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        // liveChannel stays 0 here, so the scripted activity query fails, yet the meters still
        // follow the level.
        engine.level = c.level;
        meters.tick(101);
        EXPECT_FLOAT_EQ(controls.coverLeft, c.left);
        EXPECT_NEAR(controls.x1, c.x1, 0.1);
        EXPECT_NEAR(controls.y1, c.y1, 0.1);
        EXPECT_NEAR(controls.x2, c.x2, 0.1);
        EXPECT_NEAR(controls.y2, c.y2, 0.1);
        EXPECT_EQ(controls.coverW, 4530); // the size stays as laid out
    }
    // std::to_string prints the read length with six decimals, so a 0.1 s read with flags 17 is
    // recorded as this text.
    EXPECT_EQ(engine.calls.back(), "Level 0.100000 17");
}

TEST_F(Meters, FailedReadLeavesBothMeters)
{
    meters.layOut();
    engine.level = 0.8f;
    meters.tick(101);
    // A copy of every field from the last good tick, to compare against after the failed one.
    const RecordingMeters before = controls;
    engine.levelFails = true;
    engine.level = 0.1f;
    meters.tick(101);
    EXPECT_EQ(controls.coverLeft, before.coverLeft);
    EXPECT_EQ(controls.x1, before.x1);
    EXPECT_EQ(controls.y2, before.y2);
}

// The buffer's newest audio is old while none arrives: the meters rest
// rather than stand frozen on it, and move again once audio comes.
TEST_F(Meters, AStalledChannelRestsBothMeters)
{
    meters.layOut();
    // Handle 101 is the second one the scripted engine hands out, made live so its activity query
    // succeeds.
    engine.liveChannel = 101;
    engine.level = 0.8f;
    meters.tick(101);
    engine.stalled = true;
    // Cleared so that the emptiness check below sees only the calls made by the stalled tick.
    engine.calls.clear();
    meters.tick(101);
    // Resting is the level-0 pose: cover at 0 and the needle at h minus 2008.6.
    EXPECT_EQ(controls.coverLeft, 0);
    EXPECT_NEAR(controls.x1, 2355 - 2008.6f, 0.1);
    EXPECT_TRUE(engine.calls.empty()) << "no level is read";
    engine.stalled = false;
    meters.tick(101);
    // 4530 × 0.8 = 3624: the read resumes with the level left at 0.8.
    EXPECT_FLOAT_EQ(controls.coverLeft, 4530 * 0.8f);
}

} // namespace
} // namespace selvane

/*
 * Checks that a FormTimer reports ticking and emits tick only when it is enabled with an interval
 * above zero. It does this first over a table of flag and interval pairs, then by changing the
 * flag and interval one after another on a single timer. Each timer has no parent, and a
 * QSignalSpy on tick records what the event loop delivers.
 */
#include "FormTimer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace selvane {
namespace {

// ticks is the expected result of isTicking and tells the test whether to wait for a tick or to
// check that none came.
struct TimerCase {
    bool enabled;
    int interval; // ms
    bool ticks;
};

void PrintTo(const TimerCase &c, std::ostream *out)
{
    *out << (c.enabled ? "enabled" : "disabled") << " interval " << c.interval;
}

class FormTimerTicks : public ::testing::TestWithParam<TimerCase> {};

// Only an enabled timer with an interval above 0 ticks; interval 0 must not
// turn into a timer that fires on every pass of the event loop.
TEST_P(FormTimerTicks, OnlyEnabledWithPositiveInterval)
{
    const TimerCase c = GetParam();
    FormTimer timer(QStringLiteral("t"), c.enabled, c.interval, nullptr);
    QSignalSpy ticks(&timer, &FormTimer::tick);
    EXPECT_EQ(timer.isTicking(), c.ticks);
    if (c.ticks) {
        EXPECT_TRUE(ticks.wait(2000));
    } else {
        // Running the event loop for 30 ms gives a timer that should stay idle the chance to fire,
        // so a count of zero shows that it did not.
        QTest::qWait(30);
        EXPECT_EQ(ticks.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormTimerTicks,
                         ::testing::Values(TimerCase{true, 0, false}, TimerCase{false, 0, false},
                                           TimerCase{false, 1, false}, TimerCase{true, -5, false},
                                           TimerCase{true, 1, true}));

TEST(FormTimer, FollowsLaterChangesOfFlagAndInterval)
{
    FormTimer timer(QStringLiteral("t"), true, 0, nullptr);
    timer.setInterval(5);
    EXPECT_TRUE(timer.isTicking());
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isTicking());
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isTicking());
    timer.setInterval(0);
    EXPECT_FALSE(timer.isTicking());
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_EQ(timer.interval(), 0);
    // A negative interval is read back as 0, the same as an explicit zero, while the enabled flag
    // stays as it was.
    timer.setInterval(-3);
    EXPECT_EQ(timer.interval(), 0);
}

} // namespace
} // namespace selvane

// The loop's lock: callbacks stay out while the program thread holds it,
// and a callback may take it too; timers on the loop tick and wake waits.
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <optional>

#include "LoopTimers.h"
#include "PulseFixture.h"

namespace selvane::pulse::testing {
namespace {

using namespace std::chrono_literals;

using MainLoopLock = PulseFixture;

TEST_F(MainLoopLock, KeepsTheLoopsCallbacksOutWhileHeld)
{
    ASSERT_TRUE(connect());
    int ticks = 0; // the lock is all that guards it
    std::optional<RepeatingTimer> timer;
    {
        MainLoop::Lock lock(loop);
        timer.emplace(loop, context, 1ms, [&] {
            ++ticks;
            loop.signal();
        });
        ASSERT_TRUE(timer->armed());
        // Held well past many periods: no tick may come in between.
        const pa_usec_t until = pa_rtclock_now() + 100 * PA_USEC_PER_MSEC;
        while (pa_rtclock_now() < until)
            EXPECT_EQ(ticks, 0) << "a callback ran while the lock was held";
        // Let go by the wait: the ticks come.
        EXPECT_TRUE(waitUntil(loop, context, [&] { return ticks >= 3; }, kBound));
        timer.reset();
    }
}

TEST_F(MainLoopLock, IsTakenAgainInTheLoopsCallbacks)
{
    ASSERT_TRUE(connect());
    int written = 0, seen = 0, ticks = 0;
    MainLoop::Lock lock(loop);
    written = 7;
    RepeatingTimer timer(loop, context, 1ms, [&] {
        MainLoop::Lock again(loop); // on the loop's thread, which holds it already
        seen = written;
        ++ticks;
        loop.signal();
    });
    ASSERT_TRUE(timer.armed());
    EXPECT_TRUE(waitUntil(loop, context, [&] { return ticks >= 3; }, kBound));
    EXPECT_EQ(seen, 7);
}

TEST_F(MainLoopLock, ADeadlinePassesAndWakesTheWait)
{
    ASSERT_TRUE(connect());
    MainLoop::Lock lock(loop);
    const Deadline deadline(loop, context, 20ms);
    ASSERT_TRUE(deadline.armed());
    EXPECT_FALSE(deadline.passed());
    EXPECT_TRUE(waitUntil(loop, context, [&] { return deadline.passed(); }, kBound));
}

} // namespace
} // namespace selvane::pulse::testing

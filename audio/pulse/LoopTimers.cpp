/*
 * Wraps real-time timer events made through a context on the loop's API. Deadline fires once,
 * records that it passed and wakes waiters; RepeatingTimer runs its tick and rearms itself on each
 * firing. Each frees its event in its destructor, so destroying a timer cancels it.
 */
#include "LoopTimers.h"

#include <pulse/rtclock.h>

namespace selvane::pulse {
namespace {

pa_usec_t usec(std::chrono::microseconds span)
{
    // Negative spans become 0, so the timer is due at once rather than wrapping to a huge unsigned
    // delay.
    return span.count() > 0 ? static_cast<pa_usec_t>(span.count()) : 0;
}

} // namespace

Deadline::Deadline(MainLoop &loop, pa_context *context, std::chrono::microseconds after)
    : loop_(loop), event_(pa_context_rttime_new(context, pa_rtclock_now() + usec(after), onDue, this))
{
}

Deadline::~Deadline()
{
    if (event_)
        loop_.api()->time_free(event_);
}

void Deadline::onDue(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
{
    auto *deadline = static_cast<Deadline *>(self);
    deadline->passed_ = true;
    deadline->loop_.signal();
}

RepeatingTimer::RepeatingTimer(MainLoop &loop, pa_context *context,
                               std::chrono::microseconds period, std::function<void()> tick)
    : loop_(loop), context_(context), periodUsec_(usec(period)), tick_(std::move(tick)),
      event_(pa_context_rttime_new(context, pa_rtclock_now() + periodUsec_, onDue, this))
{
}

RepeatingTimer::~RepeatingTimer()
{
    if (event_)
        loop_.api()->time_free(event_);
}

void RepeatingTimer::onDue(pa_mainloop_api *, pa_time_event *event, const struct timeval *,
                           void *self)
{
    auto *timer = static_cast<RepeatingTimer *>(self);
    // The next due time is taken before tick_ runs, so a slow tick does not push later ticks back.
    const pa_usec_t now = pa_rtclock_now();
    timer->tick_();
    pa_context_rttime_restart(timer->context_, event, now + timer->periodUsec_);
}

} // namespace selvane::pulse

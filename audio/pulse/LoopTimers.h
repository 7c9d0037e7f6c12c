#pragma once

#include <pulse/context.h>

#include <chrono>
#include <functional>

#include "MainLoop.h"

namespace selvane::pulse {

// Timers on a main loop, on the real-time clock of `context` (which must
// outlive them). They are made and destroyed with the loop's lock held (a
// Lock, or on the loop's thread); a timer that could not be made is not
// armed() and never fires.

// Passes once, `after` from now, and wakes the loop's wait().
class Deadline {
public:
    Deadline(MainLoop &loop, pa_context *context, std::chrono::microseconds after);
    ~Deadline();
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    bool armed() const { return event_ != nullptr; }
    bool passed() const { return passed_; }

private:
    static void onDue(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);

    MainLoop &loop_;
    pa_time_event *event_;
    bool passed_ = false;
};

// Calls `tick` on the loop's thread every `period`, the first time `period`
// from now, until destroyed.
class RepeatingTimer {
public:
    RepeatingTimer(MainLoop &loop, pa_context *context, std::chrono::microseconds period,
                   std::function<void()> tick);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer &) = delete;
    RepeatingTimer &operator=(const RepeatingTimer &) = delete;

    bool armed() const { return event_ != nullptr; }

private:
    static void onDue(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);

    MainLoop &loop_;
    pa_context *context_;
    pa_usec_t periodUsec_;
    std::function<void()> tick_;
    pa_time_event *event_;
};

} // namespace selvane::pulse

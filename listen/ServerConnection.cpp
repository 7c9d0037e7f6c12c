#include "ServerConnection.h"

#include <pulse/rtclock.h>

#include <algorithm>

namespace selvane::listen {
namespace {

struct Timer {
    pa_threaded_mainloop *loop;
    bool expired = false;
};

void onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata)
{
    auto *timer = static_cast<Timer *>(userdata);
    timer->expired = true;
    pa_threaded_mainloop_signal(timer->loop, 0);
}

// Wakes the waiting thread every kGiveUpCheckMs, so that it sees a request
// to give up.
struct Pulse {
    pa_context *context;
    pa_threaded_mainloop *loop;
};

void onPulse(pa_mainloop_api *, pa_time_event *event, const struct timeval *, void *userdata)
{
    auto *pulse = static_cast<Pulse *>(userdata);
    pa_context_rttime_restart(pulse->context, event,
                              pa_rtclock_now() + ServerConnection::kGiveUpCheckMs * PA_USEC_PER_MSEC);
    pa_threaded_mainloop_signal(pulse->loop, 0);
}

} // namespace

ServerConnection::ServerConnection() : loop_(pa_threaded_mainloop_new()) {}

ServerConnection::~ServerConnection()
{
    if (loopRunning_) {
        {
            Lock lock(*this);
            if (context_)
                pa_context_disconnect(context_);
        }
        pa_threaded_mainloop_stop(loop_);
    }
    if (context_)
        pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
}

ListenOutcome ServerConnection::connect(const char *clientName)
{
    if (!loop_)
        return ListenFailure{ListenFailureReason::ServerFailed, "out of memory"};
    if (!loopRunning_) {
        if (pa_threaded_mainloop_start(loop_) < 0)
            return ListenFailure{ListenFailureReason::ServerFailed,
                                 "cannot start the sound server thread"};
        loopRunning_ = true;
    }
    Lock lock(*this);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName);
    if (!context_)
        return ListenFailure{ListenFailureReason::ServerFailed, "out of memory"};
    pa_context_set_state_callback(context_, onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !waitFor([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; },
                 kConnectTimeoutMs))
        return ListenFailure{ListenFailureReason::NoServer,
                             "no sound server answers (is PulseAudio or PipeWire running?)"};
    return std::nullopt;
}

ServerConnection::Lock::Lock(ServerConnection &connection) : loop_(connection.loop_)
{
    pa_threaded_mainloop_lock(loop_);
}

ServerConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

void ServerConnection::beginStop()
{
    if (stopping_)
        return;
    stopping_ = true;
    giveUp_ = nullptr;
    lastAnswer_ = Clock::now();
    stopEnd_ = lastAnswer_ + std::chrono::milliseconds(kTimeoutMs);
}

int ServerConnection::stopLimit(int limitMs) const
{
    if (outOfPatience_)
        return 0;
    const auto now = Clock::now();
    const auto left = std::min(stopEnd_, lastAnswer_ + std::chrono::milliseconds(kHungMs)) - now;
    return std::clamp(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()),
                      0, limitMs);
}

bool ServerConnection::waitFor(const std::function<bool()> &done, int limitMs)
{
    if (stopping_)
        limitMs = stopLimit(limitMs);
    Timer timer{loop_};
    pa_time_event *event = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(limitMs) * PA_USEC_PER_MSEC, onTimer,
        &timer);
    Pulse pulse{context_, loop_};
    pa_time_event *pulseEvent =
        giveUp_ ? pa_context_rttime_new(context_, pa_rtclock_now() + kGiveUpCheckMs * PA_USEC_PER_MSEC,
                                        onPulse, &pulse)
                : nullptr;
    bool finished = false;
    while (event && !(finished = done())) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (!PA_CONTEXT_IS_GOOD(state) || timer.expired || (giveUp_ && giveUp_->load()))
            break;
        pa_threaded_mainloop_wait(loop_);
    }
    for (pa_time_event *each : {event, pulseEvent})
        if (each)
            pa_threaded_mainloop_get_api(loop_)->time_free(each);
    if (stopping_ && finished)
        lastAnswer_ = Clock::now();
    else if (stopping_ && timer.expired)
        outOfPatience_ = true;
    return finished;
}

bool ServerConnection::complete(pa_operation *operation)
{
    if (!operation)
        return false;
    const bool done =
        waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

void ServerConnection::wake() { pa_threaded_mainloop_signal(loop_, 0); }

bool ServerConnection::alive() const
{
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

std::string ServerConnection::lastError() const
{
    if (!alive())
        return "the sound server went away";
    return pa_strerror(pa_context_errno(context_));
}

void ServerConnection::onContextState(pa_context *, void *self)
{
    static_cast<ServerConnection *>(self)->wake();
}

} // namespace selvane::listen

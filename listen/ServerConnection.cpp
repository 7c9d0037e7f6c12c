#include "ServerConnection.h"

#include <pulse/rtclock.h>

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
        !waitFor([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }))
        return ListenFailure{ListenFailureReason::NoServer,
                             "no sound server answers (is PulseAudio or PipeWire running?)"};
    return std::nullopt;
}

ServerConnection::Lock::Lock(ServerConnection &connection) : loop_(connection.loop_)
{
    pa_threaded_mainloop_lock(loop_);
}

ServerConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

bool ServerConnection::waitFor(const std::function<bool()> &done, int limitMs)
{
    Timer timer{loop_};
    pa_time_event *event = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(limitMs) * PA_USEC_PER_MSEC, onTimer,
        &timer);
    bool finished = false;
    while (event && !(finished = done())) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (!PA_CONTEXT_IS_GOOD(state) || timer.expired)
            break;
        pa_threaded_mainloop_wait(loop_);
    }
    if (event)
        pa_threaded_mainloop_get_api(loop_)->time_free(event);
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

void ServerConnection::settle(int limitMs)
{
    if (alive())
        waitFor([this] { return pa_context_is_pending(context_) == 0; }, limitMs);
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

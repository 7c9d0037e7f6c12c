/*
 * Runs one PulseAudio context on a threaded main loop for the program thread: connect() starts the
 * loop and waits for the context to be ready, waitFor() underlies every wait, and complete() turns
 * an operation into such a wait. The context's state callback wakes any waiter so it checks again.
 * The destructor releases the context under the lock before stopping the loop.
 */
#include "ServerConnection.h"

#include <chrono>
#include <utility>

namespace selvane::listen {

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection()
{
    // A loop that never started has no context to release and nothing to stop.
    if (!loop_.running())
        return;
    {
        Lock lock(*this);
        pulse::releaseContext(context_);
    }
    loop_.stop();
}

ListenOutcome ServerConnection::connect(const char *clientName)
{
    if (!loop_.valid())
        return ListenFailure{ListenFailureReason::ServerFailed, "out of memory"};
    if (!loop_.start())
        return ListenFailure{ListenFailureReason::ServerFailed,
                             "cannot start the sound server thread"};
    Lock lock(*this);
    context_ = pulse::newContext(loop_, clientName, onContextState, this);
    if (!context_)
        return ListenFailure{ListenFailureReason::ServerFailed, "out of memory"};
    std::string failure;
    // A failed start, a timeout and a failure while waiting all read as no server.
    if (!pulse::startConnecting(context_, failure) ||
        !waitFor([this] { return pulse::ready(context_); }))
        return ListenFailure{ListenFailureReason::NoServer,
                             "no sound server answers (is PulseAudio or PipeWire running?)"};
    return std::nullopt;
}

bool ServerConnection::waitFor(const std::function<bool()> &done, int limitMs)
{
    return pulse::waitUntil(loop_, context_, done, std::chrono::milliseconds(limitMs), giveUp_);
}

bool ServerConnection::complete(pa_operation *operation)
{
    if (!operation)
        return false;
    const bool done =
        waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // An operation still running is cancelled so that its callback, which points at the caller's
    // stack, cannot fire later.
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

// Short of itself, and the last chance for what a stop sends: it does not
// give up.
void ServerConnection::settle(int limitMs)
{
    // giveUp_ is cleared for this wait and put back after it, so a stop already asked for still
    // gets its full limitMs.
    const std::atomic<bool> *giveUp = std::exchange(giveUp_, nullptr);
    if (alive())
        waitFor([this] { return pa_context_is_pending(context_) == 0; }, limitMs);
    giveUp_ = giveUp;
}

void ServerConnection::wake() { loop_.signal(); }

bool ServerConnection::alive() const { return pulse::ready(context_); }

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

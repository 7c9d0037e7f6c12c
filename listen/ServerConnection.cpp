#include "ServerConnection.h"

#include <algorithm>
#include <chrono>

namespace selvane::listen {

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection()
{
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
    if (!pulse::startConnecting(context_, failure) ||
        !waitFor([this] { return pulse::ready(context_); }, kConnectTimeoutMs))
        return ListenFailure{ListenFailureReason::NoServer,
                             "no sound server answers (is PulseAudio or PipeWire running?)"};
    return std::nullopt;
}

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
    const auto left =
        std::min(stopEnd_, lastAnswer_ + std::chrono::milliseconds(kHungMs)) - Clock::now();
    return std::clamp(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()),
                      0, limitMs);
}

bool ServerConnection::waitFor(const std::function<bool()> &done, int limitMs)
{
    if (stopping_)
        limitMs = stopLimit(limitMs);
    const bool finished =
        pulse::waitUntil(loop_, context_, done, std::chrono::milliseconds(limitMs), giveUp_);
    // A stop's wait that ends unanswered ends the stop's patience.
    if (stopping_ && finished)
        lastAnswer_ = Clock::now();
    else if (stopping_)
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

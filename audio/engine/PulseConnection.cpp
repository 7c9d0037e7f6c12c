#include "PulseConnection.h"

#include <algorithm>
#include <chrono>

#include "LastError.h"
#include "ServerContext.h"

namespace selvane::engine {
namespace {

constexpr pa_usec_t kRetryUsec = PA_USEC_PER_SEC; // between connection attempts
constexpr std::chrono::milliseconds kKeepAlive{500}; // between keep-alive requests
constexpr pa_usec_t kAnswerUsec = PA_USEC_PER_SEC; // a keep-alive unanswered this long: hung

} // namespace

PulseConnection::PulseConnection() : sources_(loop_, deviceChanges_) {}

PulseConnection::~PulseConnection()
{
    if (!loop_.valid())
        return;
    {
        Lock lock(*this);
        dropContext();
    }
    loop_.stop(); // before the members the loop's thread might still reach go
}

void PulseConnection::keepConnected()
{
    if (!loop_.valid() || !loop_.start())
        return;
    Lock lock(*this);
    if (pulse::good(context_))
        return; // live, or an attempt under way
    const pa_usec_t now = pa_rtclock_now();
    if (attempted_ && now - attemptStarted_ < kRetryUsec)
        return;
    const bool first = !attempted_;
    attempted_ = true;
    attemptStarted_ = now;
    dropContext();
    sources_.restart();
    // A new context reads the client configuration and PULSE_SERVER afresh,
    // so a server that came back (or moved) is found.
    context_ = pulse::newContext(loop_, "Selvane", onContextState, this);
    if (!context_)
        return;
    if (!pulse::startConnecting(context_, failureText_)) {
        dropContext();
        return;
    }
    if (first)
        waitForFirstListing();
}

// Caller holds a Lock, with an attempt under way.
void PulseConnection::waitForFirstListing()
{
    // Whatever ends the wait, availability() tells the outcome.
    (void)pulse::waitUntil(loop_, context_, [this] { return sources_.listed(); },
                           std::chrono::milliseconds(kServerTimeoutMs));
}

void PulseConnection::onContextState(pa_context *context, void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        pa_context_set_subscribe_callback(context, onServerEvent, self);
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                              PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation *operation = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(operation);
        connection->sources_.list(context);
        connection->keepAliveSent_ = 0;
        connection->keepAlive_ = std::make_unique<pulse::RepeatingTimer>(
            connection->loop_, context, kKeepAlive, [connection] { connection->onKeepAliveTick(); });
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        connection->failureText_ = pa_strerror(pa_context_errno(context));
        if (connection->sources_.listed()) // the devices it listed are gone
            connection->deviceChanges_.fetch_add(1, std::memory_order_relaxed);
        connection->sources_.restart();
    }
    connection->loop_.signal();
}

// Sources coming, going or changing (ports, volume), and server changes
// (the default source): the listing is made afresh.
void PulseConnection::onServerEvent(pa_context *context, pa_subscription_event_type_t, uint32_t,
                                    void *self)
{
    static_cast<PulseConnection *>(self)->sources_.list(context);
}

// Sound server thread: one request at a time, so that a hung server is
// noticed a second after it stops answering.
void PulseConnection::onKeepAliveTick()
{
    // A connection counts as available only once listed: a first listing
    // the server refused is asked for again.
    if (!sources_.listed())
        sources_.list(context_);
    if (keepAliveSent_ == 0) {
        if (pa_operation *operation =
                pa_context_get_server_info(context_, onKeepAliveAnswer, this)) {
            pa_operation_unref(operation);
            keepAliveSent_ = pa_rtclock_now();
        }
    }
}

void PulseConnection::onKeepAliveAnswer(pa_context *, const pa_server_info *, void *self)
{
    static_cast<PulseConnection *>(self)->keepAliveSent_ = 0;
}

// A change the server refused: the listing shows the server's view again.
void PulseConnection::onChangeDone(pa_context *context, int success, void *self)
{
    if (!success)
        static_cast<PulseConnection *>(self)->sources_.list(context);
}

bool PulseConnection::contextReady() const { return pulse::ready(context_); }

bool PulseConnection::connected()
{
    Lock lock(*this);
    return contextReady();
}

EngineError PulseConnection::availability(std::string &words)
{
    Lock lock(*this);
    // A new connection is available once its first listing is in: until
    // then the devices are those of the server that went away, and opening
    // one by its old number would fail.
    if (contextReady() && sources_.listed())
        return ENGINE_OK;
    if (pulse::good(context_) &&
        pa_rtclock_now() - attemptStarted_ >= kServerTimeoutMs * PA_USEC_PER_MSEC) {
        words = errorWords(ENGINE_ERROR_TIMEOUT);
        return ENGINE_ERROR_TIMEOUT;
    }
    words = withServerText(errorWords(ENGINE_ERROR_SERVER), failureText_);
    return ENGINE_ERROR_SERVER;
}

bool PulseConnection::answering()
{
    Lock lock(*this);
    return contextReady() &&
           (keepAliveSent_ == 0 || pa_rtclock_now() - keepAliveSent_ < kAnswerUsec);
}

bool PulseConnection::newerSources(uint64_t &seen, std::vector<SourceSnapshot> &sources,
                                   std::string &defaultSource)
{
    Lock lock(*this);
    if (!contextReady() || !sources_.listed() || sources_.generation() == seen)
        return false;
    sources = sources_.sources();
    defaultSource = sources_.defaultSource();
    seen = sources_.generation();
    return true;
}

std::optional<SourceSnapshot> PulseConnection::source(const std::string &name)
{
    Lock lock(*this);
    const SourceSnapshot *found = contextReady() ? sources_.find(name) : nullptr;
    return found ? std::optional<SourceSnapshot>(*found) : std::nullopt;
}

EngineError PulseConnection::setActivePort(const std::string &source, const std::string &port)
{
    Lock lock(*this);
    SourceSnapshot *known = contextReady() ? sources_.find(source) : nullptr;
    if (!known)
        return contextReady() ? ENGINE_ERROR_DEVICE : ENGINE_ERROR_SERVER;
    auto listed = std::find_if(known->ports.begin(), known->ports.end(),
                               [&](const SourceSnapshot::Port &p) { return p.name == port; });
    if (listed == known->ports.end())
        return ENGINE_ERROR_PARAMETER;
    pa_operation *operation = pa_context_set_source_port_by_name(
        context_, source.c_str(), port.c_str(), onChangeDone, this);
    if (!operation)
        return lastServerError();
    pa_operation_unref(operation);
    known->activePort = static_cast<int>(listed - known->ports.begin());
    return ENGINE_OK;
}

EngineError PulseConnection::setVolume(const std::string &source, float volume)
{
    Lock lock(*this);
    SourceSnapshot *known = contextReady() ? sources_.find(source) : nullptr;
    if (!known)
        return contextReady() ? ENGINE_ERROR_DEVICE : ENGINE_ERROR_SERVER;
    pa_cvolume levels;
    pa_cvolume_set(&levels, std::max<uint8_t>(known->channels, 1),
                   static_cast<pa_volume_t>(volume * PA_VOLUME_NORM + 0.5f));
    pa_operation *operation = pa_context_set_source_volume_by_name(
        context_, source.c_str(), &levels, onChangeDone, this);
    if (!operation)
        return lastServerError();
    pa_operation_unref(operation);
    known->volume = volume;
    return ENGINE_OK;
}

void PulseConnection::dropContext()
{
    keepAlive_.reset();
    pulse::releaseContext(context_);
}

EngineError PulseConnection::lastServerError()
{
    if (!pulse::good(context_))
        return ENGINE_ERROR_SERVER;
    switch (pa_context_errno(context_)) {
    case PA_ERR_NOENTITY:
        return ENGINE_ERROR_DEVICE;
    case PA_ERR_TIMEOUT:
        return ENGINE_ERROR_TIMEOUT;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID:
        return ENGINE_ERROR_FORMAT;
    default:
        return ENGINE_ERROR_UNKNOWN;
    }
}

std::string PulseConnection::lastServerText()
{
    return context_ ? pa_strerror(pa_context_errno(context_)) : failureText_;
}

} // namespace selvane::engine

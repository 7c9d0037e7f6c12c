#include "PulseConnection.h"

#include <algorithm>

namespace selvane::engine {
namespace {

SourceSnapshot snapshotOf(const pa_source_info &info)
{
    SourceSnapshot source;
    source.index = info.index;
    source.name = info.name ? info.name : "";
    source.description = info.description ? info.description : source.name;
    for (uint32_t i = 0; i < info.n_ports; ++i) {
        const pa_source_port_info *port = info.ports[i];
        source.ports.push_back({port->name ? port->name : "",
                                port->description ? port->description : ""});
        if (port == info.active_port)
            source.activePort = static_cast<int>(i);
    }
    source.volume = static_cast<float>(pa_cvolume_avg(&info.volume)) / PA_VOLUME_NORM;
    source.channels = info.volume.channels;
    return source;
}

struct SourceList {
    std::vector<SourceSnapshot> *sources;
    bool failed = false;
};

struct SourceQuery {
    SourceSnapshot *source;
    bool found = false;
};

struct Timer {
    pa_threaded_mainloop *loop;
    bool expired = false;
};

void onOperationState(pa_operation *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *data)
{
    auto *timer = static_cast<Timer *>(data);
    timer->expired = true;
    pa_threaded_mainloop_signal(timer->loop, 0);
}

void onSuccess(pa_context *, int success, void *result)
{
    *static_cast<int *>(result) = success;
}

} // namespace

PulseConnection::PulseConnection() : loop_(pa_threaded_mainloop_new()) {}

PulseConnection::~PulseConnection()
{
    if (!loop_)
        return;
    {
        Lock lock(*this);
        dropContext();
    }
    if (loopRunning_)
        pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

PulseConnection::Lock::Lock(PulseConnection &connection) : loop_(connection.loop_)
{
    pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

EngineError PulseConnection::connect()
{
    if (!loop_)
        return ENGINE_ERROR_MEMORY;
    if (!loopRunning_) {
        if (pa_threaded_mainloop_start(loop_) < 0)
            return ENGINE_ERROR_UNKNOWN;
        loopRunning_ = true;
    }
    Lock lock(*this);
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return ENGINE_OK;
    dropContext();
    // A new context reads the client configuration and PULSE_SERVER afresh,
    // so a server that came back (or moved) is found.
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Selvane");
    if (!context_)
        return ENGINE_ERROR_MEMORY;
    pa_context_set_state_callback(context_, onContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        return ENGINE_ERROR_SERVER;
    }
    const EngineError result =
        waitFor([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
    if (result != ENGINE_OK) {
        dropContext();
        return result;
    }
    subscribe();
    deviceChanges_.fetch_add(1, std::memory_order_relaxed);
    return ENGINE_OK;
}

// Caller holds a Lock and has a ready context. The answer is not waited for:
// events simply start to arrive.
void PulseConnection::subscribe()
{
    pa_context_set_subscribe_callback(context_, onServerEvent, this);
    const auto mask =
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation *operation = pa_context_subscribe(context_, mask, nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseConnection::onContextState(pa_context *context, void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        connection->deviceChanges_.fetch_add(1, std::memory_order_relaxed);
    pa_threaded_mainloop_signal(connection->loop_, 0);
}

// A source's own changes (volume, port) leave the device list as it is;
// sources coming and going, and server changes (the default source), do not.
void PulseConnection::onServerEvent(pa_context *, pa_subscription_event_type_t event, uint32_t,
                                    void *self)
{
    const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER || type != PA_SUBSCRIPTION_EVENT_CHANGE)
        static_cast<PulseConnection *>(self)->deviceChanges_.fetch_add(1, std::memory_order_relaxed);
}

uint32_t PulseConnection::deviceChanges()
{
    constexpr auto kRetryInterval = std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (!connected() && now - lastConnectAttempt_ >= kRetryInterval) {
        lastConnectAttempt_ = now;
        connect();
    }
    return deviceChanges_.load(std::memory_order_relaxed);
}

bool PulseConnection::connected()
{
    Lock lock(*this);
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

EngineError PulseConnection::waitFor(const std::function<bool()> &done)
{
    Timer timer{loop_};
    pa_time_event *event = pa_context_rttime_new(
        context_, pa_rtclock_now() + kServerTimeoutMs * PA_USEC_PER_MSEC, onTimer, &timer);
    if (!event)
        return ENGINE_ERROR_MEMORY;
    EngineError result = ENGINE_OK;
    while (!done()) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            result = ENGINE_ERROR_SERVER;
            break;
        }
        if (timer.expired) {
            result = ENGINE_ERROR_TIMEOUT;
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    pa_threaded_mainloop_get_api(loop_)->time_free(event);
    return result;
}

void PulseConnection::wake() { pa_threaded_mainloop_signal(loop_, 0); }

EngineError PulseConnection::lastServerError()
{
    if (!context_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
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

EngineError PulseConnection::complete(pa_operation *operation)
{
    if (!operation)
        return lastServerError();
    pa_operation_set_state_callback(operation, onOperationState, loop_);
    const EngineError result = waitFor(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // Cancelled under the lock, the request's callback can no longer run and
    // touch the caller's (stack) result.
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return result;
}

void PulseConnection::dropContext()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

EngineError PulseConnection::listSources(std::vector<SourceSnapshot> &sources,
                                         std::string &defaultSource)
{
    if (EngineError error = connect())
        return error;
    Lock lock(*this);
    sources.clear();
    SourceList list{&sources};
    auto onSource = [](pa_context *, const pa_source_info *info, int eol, void *data) {
        auto *list = static_cast<SourceList *>(data);
        if (eol < 0)
            list->failed = true;
        else if (!eol && info)
            list->sources->push_back(snapshotOf(*info));
    };
    auto onServer = [](pa_context *, const pa_server_info *info, void *data) {
        if (info && info->default_source_name)
            *static_cast<std::string *>(data) = info->default_source_name;
    };
    defaultSource.clear();
    if (EngineError error = complete(pa_context_get_server_info(context_, onServer, &defaultSource)))
        return error;
    if (EngineError error = complete(pa_context_get_source_info_list(context_, onSource, &list)))
        return error;
    return list.failed ? lastServerError() : ENGINE_OK;
}

EngineError PulseConnection::querySource(const std::string &name, SourceSnapshot &source)
{
    if (EngineError error = connect())
        return error;
    Lock lock(*this);
    SourceQuery query{&source};
    auto onSource = [](pa_context *, const pa_source_info *info, int eol, void *data) {
        auto *query = static_cast<SourceQuery *>(data);
        if (!eol && info) {
            *query->source = snapshotOf(*info);
            query->found = true;
        }
    };
    if (EngineError error = complete(
            pa_context_get_source_info_by_name(context_, name.c_str(), onSource, &query)))
        return error;
    return query.found ? ENGINE_OK : ENGINE_ERROR_DEVICE;
}

EngineError PulseConnection::setActivePort(const std::string &source, const std::string &port)
{
    if (EngineError error = connect())
        return error;
    Lock lock(*this);
    int success = 0;
    if (EngineError error = complete(pa_context_set_source_port_by_name(
            context_, source.c_str(), port.c_str(), onSuccess, &success)))
        return error;
    return success ? ENGINE_OK : lastServerError();
}

EngineError PulseConnection::setVolume(const std::string &source, uint8_t channels, float volume)
{
    if (EngineError error = connect())
        return error;
    Lock lock(*this);
    pa_cvolume levels;
    pa_cvolume_set(&levels, std::max<uint8_t>(channels, 1),
                   static_cast<pa_volume_t>(volume * PA_VOLUME_NORM + 0.5f));
    int success = 0;
    if (EngineError error = complete(pa_context_set_source_volume_by_name(
            context_, source.c_str(), &levels, onSuccess, &success)))
        return error;
    return success ? ENGINE_OK : lastServerError();
}

} // namespace selvane::engine

/*
 * Wraps one PulseAudio request per function: each takes the connection's lock, checks that the
 * connection is alive, starts the request with a callback and an answer struct on the stack, and
 * waits with complete(). Callbacks run on the sound server thread, fill the struct and call wake()
 * so the wait checks again; since complete() cancels any unfinished operation, no callback
 * outlives its struct. Failure comes back as an empty string, nullopt, false or PA_INVALID_INDEX.
 */
#include "ServerQueries.h"

namespace selvane::listen {
namespace {

struct Answer {
    ServerConnection *connection;
    bool success = false;
};

// success stays false unless the server reports success, so an operation that ends without calling
// back counts as a failure.
void onSuccess(pa_context *, int success, void *userdata)
{
    auto *answer = static_cast<Answer *>(userdata);
    answer->success = success != 0;
    answer->connection->wake();
}

// The shape shared by requests that answer only success or failure: true only when the operation
// finished and the server said it succeeded.
template <typename Start> bool succeeds(ServerConnection &connection, Start start)
{
    ServerConnection::Lock lock(connection);
    if (!connection.alive())
        return false;
    Answer answer{&connection};
    return connection.complete(start(connection.context(), &answer)) && answer.success;
}

template <typename Item> struct Listing {
    ServerConnection *connection;
    std::vector<Item> items;
    bool failed = false;
};

// Called once per sink with eol 0, then once more with eol nonzero: positive ends the list,
// negative means it failed. Only that last call wakes the waiter, as the list is complete by then.
void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing<SinkSnapshot> *>(userdata);
    if (eol != 0) {
        listing->failed = eol < 0;
        return listing->connection->wake();
    }
    SinkSnapshot sink;
    sink.index = info->index;
    sink.name = info->name ? info->name : "";
    sink.description = info->description ? info->description : "";
    sink.ownerModule = info->owner_module;
    void *state = nullptr;
    const std::string prefix = kMarkPrefix;
    // Copies only the properties whose key starts with kMarkPrefix; rfind at position 0 is a
    // prefix test.
    while (const char *key = pa_proplist_iterate(info->proplist, &state))
        if (std::string(key).rfind(prefix, 0) == 0)
            if (const char *value = pa_proplist_gets(info->proplist, key))
                sink.marks[key] = value;
    sink.sampleFormat = info->sample_spec;
    sink.channels = info->channel_map;
    listing->items.push_back(std::move(sink));
}

void onSinkInput(pa_context *, const pa_sink_input_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing<SinkInputSnapshot> *>(userdata);
    if (eol != 0) {
        listing->failed = eol < 0;
        return listing->connection->wake();
    }
    listing->items.push_back({info->index, info->sink});
}

struct ServerAnswer {
    ServerConnection *connection;
    std::string defaultSink;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *answer = static_cast<ServerAnswer *>(userdata);
    // info may be null when the request fails; defaultSink then stays empty, as it does when the
    // server names no default.
    if (info && info->default_sink_name)
        answer->defaultSink = info->default_sink_name;
    answer->connection->wake();
}

struct ModuleAnswer {
    ServerConnection *connection;
    // Starts invalid so that a load that never calls back reads as a failure; a load the server
    // refuses reports PA_INVALID_INDEX, which passes through unchanged.
    uint32_t index = PA_INVALID_INDEX;
};

void onModuleLoaded(pa_context *, uint32_t index, void *userdata)
{
    auto *answer = static_cast<ModuleAnswer *>(userdata);
    answer->index = index;
    answer->connection->wake();
}

} // namespace

std::string defaultSinkName(ServerConnection &connection)
{
    ServerConnection::Lock lock(connection);
    ServerAnswer answer{&connection, {}};
    if (!connection.alive() || !connection.complete(pa_context_get_server_info(
                                   connection.context(), onServerInfo, &answer)))
        return {};
    return answer.defaultSink;
}

std::optional<std::vector<SinkSnapshot>> listSinks(ServerConnection &connection)
{
    ServerConnection::Lock lock(connection);
    Listing<SinkSnapshot> listing{&connection, {}};
    // A list is returned only when it ended cleanly; a partial list from a failed request is
    // dropped.
    if (!connection.alive() ||
        !connection.complete(
            pa_context_get_sink_info_list(connection.context(), onSink, &listing)) ||
        listing.failed)
        return std::nullopt;
    return std::move(listing.items);
}

std::optional<std::vector<SinkInputSnapshot>> listSinkInputs(ServerConnection &connection)
{
    ServerConnection::Lock lock(connection);
    Listing<SinkInputSnapshot> listing{&connection, {}};
    if (!connection.alive() ||
        !connection.complete(
            pa_context_get_sink_input_info_list(connection.context(), onSinkInput, &listing)) ||
        listing.failed)
        return std::nullopt;
    return std::move(listing.items);
}

bool moveSinkInput(ServerConnection &connection, uint32_t input, const std::string &sink)
{
    return succeeds(connection, [&](pa_context *context, Answer *answer) {
        return pa_context_move_sink_input_by_name(context, input, sink.c_str(), onSuccess, answer);
    });
}

bool setDefaultSink(ServerConnection &connection, const std::string &sink)
{
    return succeeds(connection, [&](pa_context *context, Answer *answer) {
        return pa_context_set_default_sink(context, sink.c_str(), onSuccess, answer);
    });
}

uint32_t loadModule(ServerConnection &connection, const std::string &name,
                    const std::string &arguments)
{
    ServerConnection::Lock lock(connection);
    ModuleAnswer answer{&connection};
    if (!connection.alive() ||
        !connection.complete(pa_context_load_module(connection.context(), name.c_str(),
                                                    arguments.c_str(), onModuleLoaded, &answer)))
        return PA_INVALID_INDEX;
    return answer.index;
}

bool unloadModule(ServerConnection &connection, uint32_t module)
{
    return succeeds(connection, [&](pa_context *context, Answer *answer) {
        return pa_context_unload_module(context, module, onSuccess, answer);
    });
}

} // namespace selvane::listen

#pragma once

#include "ServerConnection.h"

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvane::listen {

// The requests selvane-listen makes of the sound server, each waited for.
// Program thread; the caller does not hold the connection's Lock.

struct SinkSnapshot {
    uint32_t index = PA_INVALID_INDEX;
    std::string name;
    std::string description;
    uint32_t ownerModule = PA_INVALID_INDEX;
    std::string owner; // the owner property's value, empty when not set
    pa_sample_spec sampleFormat{};
    pa_channel_map channels{};
};

struct SinkInputSnapshot {
    uint32_t index = PA_INVALID_INDEX;
    uint32_t sink = PA_INVALID_INDEX;
};

// The default sink's name; empty when there is none or the server fails.
std::string defaultSinkName(ServerConnection &connection);
// Every sink; `ownerProperty`, when given, names the property copied into
// `owner`.
// Nothing when the server fails.
std::optional<std::vector<SinkSnapshot>> listSinks(ServerConnection &connection,
                                                   const char *ownerProperty = nullptr);
std::optional<std::vector<SinkInputSnapshot>> listSinkInputs(ServerConnection &connection);

bool moveSinkInput(ServerConnection &connection, uint32_t input, const std::string &sink);
bool setDefaultSink(ServerConnection &connection, const std::string &sink);
// The module's index, or PA_INVALID_INDEX.
uint32_t loadModule(ServerConnection &connection, const std::string &name,
                    const std::string &arguments);
bool unloadModule(ServerConnection &connection, uint32_t module);

} // namespace selvane::listen

#pragma once

#include "ServerConnection.h"

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvane::listen {

// The requests selvane-listen makes of the sound server, each waited for
// (during a stop, as ServerConnection::beginStop says). Program thread;
// the caller does not hold the connection's Lock.

constexpr const char *kMarkPrefix = "selvane.";

struct SinkSnapshot {
    uint32_t index = PA_INVALID_INDEX;
    std::string name;
    std::string description;
    uint32_t ownerModule = PA_INVALID_INDEX;
    // Its properties whose keys start with kMarkPrefix: what Selvane notes
    // on the output it makes.
    std::map<std::string, std::string> marks;
    pa_sample_spec sampleFormat{};
    pa_channel_map channels{};
};

struct SinkInputSnapshot {
    uint32_t index = PA_INVALID_INDEX;
    uint32_t sink = PA_INVALID_INDEX;
};

// The default sink's name; empty when there is none or the server fails.
std::string defaultSinkName(ServerConnection &connection);
// Every sink; nothing when the server fails.
std::optional<std::vector<SinkSnapshot>> listSinks(ServerConnection &connection);
std::optional<std::vector<SinkInputSnapshot>> listSinkInputs(ServerConnection &connection);

bool moveSinkInput(ServerConnection &connection, uint32_t input, const std::string &sink);
bool setDefaultSink(ServerConnection &connection, const std::string &sink);
// The module's index, or PA_INVALID_INDEX.
uint32_t loadModule(ServerConnection &connection, const std::string &name,
                    const std::string &arguments);
bool unloadModule(ServerConnection &connection, uint32_t module);

} // namespace selvane::listen

#pragma once

#include "PulseServer.h"

#include <optional>
#include <string>
#include <vector>

namespace selvane::listentest {

// A private sound server whose real output is the null sink "out" (its
// monitor "out.monitor" carries what the computer would play), the default
// sink, with `outputArguments` besides its name (a rate, channels); `modules`
// are loaded besides.
class ListenServer : public testing::PulseServer {
public:
    explicit ListenServer(const std::vector<std::string> &modules = {},
                          const std::string &outputArguments = "");

    std::vector<std::string> sinks();
    // Whether the server has a sink named `name` (false when pactl fails).
    bool hasSink(const std::string &name);
    std::optional<std::string> defaultSink();
    // The property `key` of sink `sink`, if it has it.
    std::optional<std::string> sinkProperty(const std::string &sink, const std::string &key);
    // The sink each playing stream is on, by the stream's index.
    std::vector<std::pair<uint32_t, std::string>> streamSinks();
};

} // namespace selvane::listentest

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selvane::engine {

// What the sound server said about one capture source (a microphone, a line
// input, or the monitor of an output), copied out of its callbacks.
struct SourceSnapshot {
    struct Port {
        std::string name;        // the server's identifier, used to switch to it
        std::string description; // what people are shown
    };

    uint32_t index = 0;      // the server's number; rises as sources appear
    std::string name;        // the server's identifier of the source
    std::string description; // what people are shown
    std::vector<Port> ports; // in the server's order
    int activePort = -1;     // position in ports, -1 when there are none
    float volume = 1.0f;     // average volume, 1 = unamplified (can exceed 1)
    uint8_t channels = 1;    // of the source's own format, for setting a volume
};

} // namespace selvane::engine

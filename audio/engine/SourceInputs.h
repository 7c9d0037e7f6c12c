#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "EngineApi.h"
#include "SourceSnapshot.h"

namespace selvane::engine {

// The inputs of a recording device are the ports of its source, in the
// server's order; exactly one port, the active one, is recorded from. These
// functions map ports to the engine's input flags and volumes and decide what
// a switch request does. Pure logic, program thread.

constexpr float kNoVolume = ENGINE_INPUT_NO_VOLUME;

struct InputState {
    uint32_t flags = 0; // ENGINE_INPUT_OFF unless the port is the active one
    float volume = kNoVolume; // the source's volume 0..1 on the active port
};

// std::nullopt when `input` is not a port of the source.
std::optional<InputState> inputState(const SourceSnapshot &source, int input);

// What a switch request asks of the server.
struct InputChange {
    EngineError error = ENGINE_OK;          // the request is refused when not ENGINE_OK
    std::optional<std::string> activatePort; // server name of the port to make active
    std::optional<float> volume;             // new volume of the source, 0..1
};

// flags: ENGINE_INPUT_ON, ENGINE_INPUT_OFF or 0; volume: -1 keeps it, 0..1
// sets it, which only the active input (after the switch) can do.
InputChange planInputChange(const SourceSnapshot &source, int input, uint32_t flags, float volume);

} // namespace selvane::engine

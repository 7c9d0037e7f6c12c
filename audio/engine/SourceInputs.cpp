/*
 * Maps a source's ports to engine input states and checks switch requests before anything reaches
 * the server. inputState reports only the active port as on. planInputChange refuses malformed
 * arguments with ENGINE_ERROR_PARAMETER and requests a source cannot honour with
 * ENGINE_ERROR_NOT_AVAILABLE; otherwise it names the port to activate and the volume to set.
 */
#include "SourceInputs.h"

#include <algorithm>

#include "EngineApi.h"

namespace selvane::engine {
namespace {

bool isPort(const SourceSnapshot &source, int input)
{
    return input >= 0 && static_cast<size_t>(input) < source.ports.size();
}

InputChange refused(EngineError error)
{
    InputChange change;
    change.error = error;
    return change;
}

} // namespace

std::optional<InputState> inputState(const SourceSnapshot &source, int input)
{
    if (!isPort(source, input))
        return std::nullopt;
    if (input != source.activePort)
        return InputState{ENGINE_INPUT_OFF, kNoVolume};
    // An amplified volume of 1.3 reads as 1.0.
    return InputState{0, std::clamp(source.volume, 0.0f, 1.0f)};
}

InputChange planInputChange(const SourceSnapshot &source, int input, uint32_t flags, float volume)
{
    const bool on = flags & ENGINE_INPUT_ON;
    const bool off = flags & ENGINE_INPUT_OFF;
    const bool keepVolume = volume == kNoVolume;
    // A NaN volume fails both range tests and is refused.
    if (!isPort(source, input) || (flags & ~(ENGINE_INPUT_ON | ENGINE_INPUT_OFF)) || (on && off) ||
        !(keepVolume || (volume >= 0.0f && volume <= 1.0f)))
        return refused(ENGINE_ERROR_PARAMETER);

    const bool active = input == source.activePort;
    if (off && active) // a source always records from one port
        return refused(ENGINE_ERROR_NOT_AVAILABLE);
    if (!keepVolume && !active && !on) // only the active port has a volume
        return refused(ENGINE_ERROR_NOT_AVAILABLE);

    InputChange change;
    // Turning on the port that is already active asks for no switch.
    if (on && !active)
        change.activatePort = source.ports[input].name;
    if (!keepVolume)
        change.volume = volume;
    return change;
}

} // namespace selvane::engine

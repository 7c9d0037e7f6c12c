#pragma once

#include <cstdint>

namespace selvane::listen {

// Why the output had a gap.
enum class DropoutCause {
    None,
    Stall,    // the program or the sound server did not run for a while
    Late,     // the audio thread woke later than the buffers cover (a busy machine)
    Overload, // the shift took longer than the audio lasts
};

struct DropoutCounts {
    uint64_t stall = 0;
    uint64_t late = 0;
    uint64_t overload = 0;
    uint64_t total() const { return stall + late + overload; }
};

// The cause of a dropout found after a wake-up gap of `gapSeconds` with
// the shift's recent `load` (its time over the audio's).
inline DropoutCause dropoutCause(double gapSeconds, double stallSeconds, double load)
{
    if (gapSeconds >= stallSeconds)
        return DropoutCause::Stall;
    return load >= 1.0 ? DropoutCause::Overload : DropoutCause::Late;
}

// Words for a status line: "the program or the sound server stalled".
inline const char *dropoutCauseText(DropoutCause cause)
{
    switch (cause) {
    case DropoutCause::Stall:
        return "the program or the sound server stalled";
    case DropoutCause::Late:
        return "the machine is too busy";
    case DropoutCause::Overload:
        return "the shift cannot keep up";
    case DropoutCause::None:
        break;
    }
    return "";
}

} // namespace selvane::listen

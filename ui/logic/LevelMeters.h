#pragma once

#include "MeterControls.h"
#include "RecordingEngine.h"

#include <cstdint>

namespace selvane {

// The needle meter and the edgewise bar meter: laid out once at start-up,
// moved from the channel's peak level on every timerVu tick, and at rest
// while the channel is stalled (no audio arrives).
class LevelMeters {
public:
    LevelMeters(RecordingEngine &engine, MeterControls &controls);

    // The cover hides the whole bar; the needle stands upright.
    void layOut();
    // Reads the level of `channel` without taking audio; a failed read leaves
    // both meters where they are, a stalled channel puts them at rest.
    void tick(uint32_t channel);
    // Both meters at level 0: the recording is gone.
    void rest();

private:
    void show(float level);

    RecordingEngine &engine_;
    MeterControls &controls_;
};

} // namespace selvane

#pragma once

#include "MeterControls.h"
#include "RecordingEngine.h"

#include <cstdint>

namespace selvane {

// The needle meter and the edgewise bar meter: laid out once at start-up,
// moved from the channel's peak level on every timerVu tick.
class LevelMeters {
public:
    LevelMeters(RecordingEngine &engine, MeterControls &controls);

    // The cover hides the whole bar; the needle stands upright.
    void layOut();
    // Reads the level of `channel` without taking audio; a failed read leaves
    // both meters where they are.
    void tick(uint32_t channel);
    // Both meters at level 0: the recording is gone.
    void rest();

private:
    void show(float level);

    RecordingEngine &engine_;
    MeterControls &controls_;
};

} // namespace selvane

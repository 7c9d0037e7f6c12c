#pragma once

#include "DetectorState.h"
#include "DeviceControls.h"
#include "RecordingEngine.h"

#include <string>

namespace selvane {

// Lists the recording devices, opens the chosen one, lists its inputs, starts
// the recording channel and derives binWidth; switches inputs on request.
// Runs on the window's thread only.
class DeviceSelection {
public:
    DeviceSelection(RecordingEngine &engine, DeviceControls &controls, DetectorState &state);

    void enumerateDevices(); // start-up: fills comboDevice
    void deviceChange();     // comboDevice Click/Change, and once from start-up
    void inputSwitch();      // comboInput Click
    void switchEnable();     // checkEnableInputSwitch Click

private:
    void listInputs();
    void reportFailure(const std::string &text);

    RecordingEngine &engine_;
    DeviceControls &controls_;
    DetectorState &state_;
};

} // namespace selvane

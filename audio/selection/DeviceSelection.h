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

    // The device timer (DeviceFollowing.cpp): notices a recording that ended
    // on its own, or that gets no audio because the sound server hangs (the
    // hint says so until audio arrives again), and reads the device list
    // again when the engine says it changed, keeping the user's choice while
    // that device exists; and tells when the server did not switch to the
    // input the user chose (it answers after the engine has returned).
    void followDevices();

private:
    void listInputs();
    void reportFailure(const std::string &text);
    void relistDevices();
    void recordingLost(int errorCode, const std::string &reason);
    void showStall(bool stalled);
    void checkSwitchedInput();

    RecordingEngine &engine_;
    DeviceControls &controls_;
    DetectorState &state_;
    uint32_t seenDeviceChanges_ = 0; // the engine's change count the list shows
    bool stallShown_ = false;        // the hint says that no audio arrives
    int switchedInput_ = -1;         // the input last switched on, while the server may refuse it
};

} // namespace selvane

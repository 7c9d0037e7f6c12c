#pragma once

#include <cstdint>
#include <string>

namespace selvane {

// The controls device and input selection reads and sets; the main window
// implements them. Selecting from here sets the selection only: the logic
// raises the list's Click itself, so it runs at once and exactly once.
class DeviceControls {
public:
    virtual ~DeviceControls() = default;

    // comboDevice; adding an entry leaves the selection as it was.
    virtual void clearDevices() = 0;
    virtual void addDevice(const std::string &name, int32_t deviceNumber) = 0;
    virtual int deviceCount() const = 0;
    virtual int selectedDevice() const = 0; // list position, -1 = none
    virtual void selectDevice(int position) = 0;
    virtual int32_t deviceNumber(int position) const = 0;

    // comboInput
    virtual void clearInputs() = 0;
    virtual void addInput(const std::string &name) = 0;
    virtual int inputCount() const = 0;
    virtual int selectedInput() const = 0; // list position = input number, -1 = none
    virtual void selectInput(int position) = 0;
    virtual void setInputListEnabled(bool enabled) = 0;

    virtual bool inputSwitchChecked() const = 0; // checkEnableInputSwitch
    virtual void setHintVisible(bool visible) = 0; // Label4(4)
    virtual void setHintText(const std::string &text) = 0;
    virtual void setMeterTimerInterval(int milliseconds) = 0; // timerVu

    // An engine failure: OK only, no icon, the application title as caption.
    // The text's first line names the operation and the engine's code; a
    // second one, when there is one, says what happened in words.
    virtual void report(const std::string &text) = 0;

    // The open recording ended on its own (its device or the sound server
    // went away): a running measurement ends without a verdict, the meters
    // fall to rest, and `message` says why on standard error.
    virtual void recordingLost(const std::string &message) = 0;
};

} // namespace selvane

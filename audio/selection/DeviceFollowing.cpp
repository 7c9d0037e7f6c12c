// Following the sound server after start-up: a recording that ends on its
// own, and devices that come and go.
#include "DeviceSelection.h"

#include "AnsiText.h"
#include "MeasurementControls.h"

namespace selvane {
namespace {

constexpr uint32_t kDeviceEnabled = 0x1;
constexpr uint32_t kQueryFailed = 0xFFFFFFFF;
constexpr int kErrorServer = 2; // the sound server cannot be reached, or was lost
constexpr int kErrorDevice = 4; // the device went away
constexpr const char *kInputLostHint = "Input lost: select input please....";

std::string lossReason(int errorCode)
{
    return errorCode == kErrorServer ? "the sound server went away"
                                     : "the recording device went away";
}

} // namespace

void DeviceSelection::followDevices()
{
    // A closed handle fails as well, with another code: only a recording
    // that ended by itself counts as lost.
    if (state_.recordChannel != 0 &&
        engine_.channelGetData(state_.recordChannel, nullptr, 0) == kQueryFailed) {
        const int code = engine_.errorGetCode();
        if (code == kErrorServer || code == kErrorDevice)
            recordingLost(code);
    }
    const uint32_t changes = engine_.recordDeviceChanges();
    if (changes != seenDeviceChanges_) {
        seenDeviceChanges_ = changes;
        relistDevices();
    }
}

void DeviceSelection::recordingLost(int errorCode)
{
    engine_.recordFree();
    state_.recordChannel = 0;
    controls_.selectDevice(-1);
    controls_.clearInputs();
    controls_.setHintText(kInputLostHint);
    controls_.setHintVisible(true);
    controls_.recordingLost("recording stopped: " + lossReason(errorCode) + " (error " +
                            std::to_string(errorCode) + "); select an input to go on");
}

// Lists the enabled devices afresh. The chosen device stays chosen (and
// open) while it is listed; nothing else gets chosen or opened here.
void DeviceSelection::relistDevices()
{
    const int selected = controls_.selectedDevice();
    const int32_t chosen = selected >= 0 ? controls_.deviceNumber(selected) : -1;
    controls_.clearDevices();
    bool chosenListed = false;
    DeviceInfo info{};
    for (uint32_t n = 0; engine_.recordGetDeviceInfo(n, &info) != 0; ++n) {
        if (!(info.flags & kDeviceEnabled))
            continue;
        controls_.addDevice(ansiToString(info.name), static_cast<int32_t>(n));
        if (static_cast<int32_t>(n) == chosen) {
            controls_.selectDevice(controls_.deviceCount() - 1);
            chosenListed = true;
        }
    }
    if (chosen < 0 || chosenListed)
        return;
    if (state_.recordChannel != 0) {
        recordingLost(kErrorDevice);
        return;
    }
    controls_.setHintText(kSelectInputHint);
    controls_.setHintVisible(true);
}

} // namespace selvane

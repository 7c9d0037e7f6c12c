// Following the sound server after start-up: a recording that ends on its
// own or gets no audio, and devices that come and go.
#include "DeviceSelection.h"

#include "AnsiText.h"
#include "MeasurementControls.h"

namespace selvane {
namespace {

constexpr const char *kInputLostHint = "Input lost: select input please....";
constexpr const char *kNoAudioHint = "No audio: the sound server does not answer";

} // namespace

void DeviceSelection::followDevices()
{
    if (state_.recordChannel != 0) {
        const uint32_t activity = engine_.channelIsActive(state_.recordChannel);
        // A closed handle fails as well, with another code: only a recording
        // that ended by itself counts as lost.
        const int code = activity == ENGINE_ACTIVE_STOPPED ? engine_.errorGetCode() : ENGINE_OK;
        if (code == ENGINE_ERROR_SERVER || code == ENGINE_ERROR_DEVICE) {
            const char *reason = engine_.errorGetText();
            recordingLost(code, reason ? reason : "");
        } else if (activity != ENGINE_ACTIVE_STOPPED) {
            showStall(activity == ENGINE_ACTIVE_STALLED);
        }
    }
    checkSwitchedInput();
    const uint32_t changes = engine_.recordDeviceChanges();
    if (changes != seenDeviceChanges_) {
        seenDeviceChanges_ = changes;
        relistDevices();
    }
}

// The hint tells while no audio arrives, and goes once it does again.
void DeviceSelection::showStall(bool stalled)
{
    if (stalled == stallShown_)
        return;
    stallShown_ = stalled;
    if (stalled)
        controls_.setHintText(kNoAudioHint);
    controls_.setHintVisible(stalled);
}

// The engine sends an input switch and returns; the server's answer comes
// later, and a refusal shows as the chosen input still off. The list then
// shows the input the device records from, and a message says so, rather
// than the switch passing for done.
void DeviceSelection::checkSwitchedInput()
{
    if (switchedInput_ < 0)
        return;
    float volume = 0.0f;
    const uint32_t flags = engine_.recordGetInput(switchedInput_, &volume);
    if (flags == ENGINE_INPUT_FAILED || !(flags & ENGINE_INPUT_OFF))
        return;
    const int chosen = switchedInput_;
    switchedInput_ = -1;
    int active = -1;
    for (int i = 0; i < controls_.inputCount(); ++i)
        if (!(engine_.recordGetInput(i, &volume) & ENGINE_INPUT_OFF))
            active = i;
    controls_.selectInput(active);
    std::string text = "The sound server did not switch to the input \"" +
                       ansiToString(engine_.recordGetInputName(chosen)) + "\"";
    if (active >= 0)
        text += ": it records from \"" + ansiToString(engine_.recordGetInputName(active)) + "\"";
    controls_.report(text + ".");
}

void DeviceSelection::recordingLost(int errorCode, const std::string &reason)
{
    engine_.recordFree();
    switchedInput_ = -1;
    state_.recordChannel = 0;
    stallShown_ = false;
    controls_.selectDevice(-1);
    controls_.clearInputs();
    controls_.setHintText(kInputLostHint);
    controls_.setHintVisible(true);
    controls_.recordingLost("recording stopped: " + reason + " (error " +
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
        if (!(info.flags & ENGINE_DEVICE_ENABLED))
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
        recordingLost(ENGINE_ERROR_DEVICE, "the recording device went away");
        return;
    }
    controls_.setHintText(kSelectInputHint);
    controls_.setHintVisible(true);
}

} // namespace selvane

#include "DeviceSelection.h"

#include "AnsiText.h"
#include "AudioBytes.h"
#include "MeasurementControls.h"

namespace selvane {
namespace {

constexpr uint32_t kDeviceEnabled = 0x1;
constexpr uint32_t kDeviceDefault = 0x2;
constexpr int kErrorAlreadyOpen = 14;
constexpr uint32_t kInputOff = 0x10000;
constexpr uint32_t kInputOn = 0x20000;
constexpr float kKeepVolume = -1.0f;
constexpr double kSpectrumCellCount = 16385;
constexpr int kMeterIntervalMs = 100;

} // namespace

DeviceSelection::DeviceSelection(RecordingEngine &engine, DeviceControls &controls,
                                 DetectorState &state)
    : engine_(engine), controls_(controls), state_(state)
{
}

void DeviceSelection::reportFailure(const std::string &text)
{
    controls_.report(text + std::to_string(engine_.errorGetCode()));
}

void DeviceSelection::enumerateDevices()
{
    seenDeviceChanges_ = engine_.recordDeviceChanges();
    DeviceInfo info{};
    for (uint32_t n = 0; engine_.recordGetDeviceInfo(n, &info) != 0; ++n) {
        if (!(info.flags & kDeviceEnabled))
            continue;
        controls_.addDevice(ansiToString(info.name), static_cast<int32_t>(n));
        if (info.flags & kDeviceDefault) {
            controls_.selectDevice(controls_.deviceCount() - 1);
            deviceChange(); // the selection's Click, before the next device is asked for
        }
    }
}

void DeviceSelection::deviceChange()
{
    engine_.recordFree();
    const int selected = controls_.selectedDevice();
    if (selected < 0) {
        controls_.setHintText(kSelectInputHint);
        controls_.setHintVisible(true);
        return;
    }
    controls_.setHintVisible(false);

    if (engine_.recordInit(controls_.deviceNumber(selected)) == 0 &&
        engine_.errorGetCode() != kErrorAlreadyOpen) {
        reportFailure("BASS_Init error ");
        return;
    }
    listInputs();

    state_.recordChannel = engine_.recordStart(kRecordRate, 1, 0, nullptr, nullptr);
    if (state_.recordChannel == 0) {
        reportFailure("BASS_RecordStart error ");
        return;
    }
    ChannelInfo info{};
    if (engine_.channelGetInfo(state_.recordChannel, &info) == 0) {
        reportFailure("BASS_ChannelGetInfo error ");
        return;
    }
    const float rate = static_cast<float>(static_cast<int32_t>(info.rate));
    state_.binWidth = static_cast<float>(rate / kSpectrumCellCount);
    controls_.setMeterTimerInterval(kMeterIntervalMs);
}

// Lists the open device's inputs; each input that is on and audible becomes
// the selection (the last one wins), and each selection raises the input
// switch at once.
void DeviceSelection::listInputs()
{
    controls_.clearInputs();
    for (int i = 0;; ++i) {
        const char *name = engine_.recordGetInputName(i);
        if (name == nullptr)
            break;
        controls_.addInput(ansiToString(name));
        float volume = 0.0f;
        const uint32_t flags = engine_.recordGetInput(i, &volume);
        if (!(flags & kInputOff) && (volume > 0.0f || volume == -1.0f)) {
            controls_.selectInput(i);
            inputSwitch();
        }
    }
}

void DeviceSelection::inputSwitch()
{
    if (!controls_.inputSwitchChecked())
        return;
    const int selected = controls_.selectedInput();
    if (selected < 0)
        return;
    if (engine_.recordSetInput(selected, kInputOn, kKeepVolume) != 1) {
        reportFailure("BASS_RecordSetInput error ");
        return;
    }
    const int count = controls_.inputCount();
    for (int j = 0; j < count; ++j) {
        if (j != selected && engine_.recordSetInput(j, kInputOff, kKeepVolume) == 0)
            reportFailure("BASS_RecordSetInput error ");
    }
}

void DeviceSelection::switchEnable()
{
    controls_.setInputListEnabled(controls_.inputSwitchChecked());
}

} // namespace selvane

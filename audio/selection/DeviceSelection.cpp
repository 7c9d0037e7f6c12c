#include "DeviceSelection.h"

#include "AnsiText.h"
#include "AudioBytes.h"
#include "MeasurementControls.h"

namespace selvane {
namespace {

constexpr int kMeterIntervalMs = 100;

// The engine's words as a sentence of their own: "Capitalised, with a full stop."
std::string sentence(const char *words)
{
    std::string text = words ? words : "";
    if (text.empty())
        return text;
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

} // namespace

DeviceSelection::DeviceSelection(RecordingEngine &engine, DeviceControls &controls,
                                 DetectorState &state)
    : engine_(engine), controls_(controls), state_(state)
{
}

// The operation's name and the engine's code, and below them what happened
// in words, with the sound server's own explanation when it gave one.
void DeviceSelection::reportFailure(const std::string &text)
{
    const std::string code = std::to_string(engine_.errorGetCode());
    const std::string words = sentence(engine_.errorGetText());
    controls_.report(text + code + (words.empty() ? "" : "\n" + words));
}

void DeviceSelection::enumerateDevices()
{
    seenDeviceChanges_ = engine_.recordDeviceChanges();
    DeviceInfo info{};
    for (uint32_t n = 0; engine_.recordGetDeviceInfo(n, &info) != 0; ++n) {
        if (!(info.flags & ENGINE_DEVICE_ENABLED))
            continue;
        controls_.addDevice(ansiToString(info.name), static_cast<int32_t>(n));
        if (info.flags & ENGINE_DEVICE_DEFAULT) {
            controls_.selectDevice(controls_.deviceCount() - 1);
            deviceChange(); // the selection's Click, before the next device is asked for
        }
    }
}

void DeviceSelection::deviceChange()
{
    engine_.recordFree();
    stallShown_ = false;
    const int selected = controls_.selectedDevice();
    if (selected < 0) {
        controls_.setHintText(kSelectInputHint);
        controls_.setHintVisible(true);
        return;
    }
    controls_.setHintVisible(false);

    if (engine_.recordInit(controls_.deviceNumber(selected)) == 0 &&
        engine_.errorGetCode() != ENGINE_ERROR_ALREADY) {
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
    state_.sampleRate = rate;
    state_.binWidth = static_cast<float>(rate / double{kBinWidthDivisor});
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
        if (!(flags & ENGINE_INPUT_OFF) && (volume > 0.0f || volume == ENGINE_INPUT_NO_VOLUME)) {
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
    if (engine_.recordSetInput(selected, ENGINE_INPUT_ON, ENGINE_INPUT_NO_VOLUME) != 1) {
        reportFailure("BASS_RecordSetInput error ");
        return;
    }
    const int count = controls_.inputCount();
    for (int j = 0; j < count; ++j) {
        if (j != selected &&
            engine_.recordSetInput(j, ENGINE_INPUT_OFF, ENGINE_INPUT_NO_VOLUME) == 0)
            reportFailure("BASS_RecordSetInput error ");
    }
}

void DeviceSelection::switchEnable()
{
    controls_.setInputListEnabled(controls_.inputSwitchChecked());
}

} // namespace selvane

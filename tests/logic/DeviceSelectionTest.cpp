/*
 * Drives DeviceSelection against a scripted engine and a fake set of controls, checking which
 * engine calls each step makes and what the controls show afterwards. The fixture wires one
 * ScriptedEngine, one RecordingDeviceControls and one DetectorState into the selection. Each test
 * sets the engine's devices and inputs and calls enumerateDevices, deviceChange, inputSwitch,
 * switchEnable or followDevices. It then compares the engine's call log, the listed items, the
 * hint and the shared state. The Following fixture first starts up on a default device and clears
 * the log, so its tests see only what followDevices does afterwards.
 */
#include "DeviceSelection.h"

#include "ScriptedEngine.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

using test::ScriptedEngine;
using Calls = std::vector<std::string>;

// Stands in for the window: each override only stores what it is told, so tests read the fields
// directly and can set switchChecked or a selection themselves to act as the user.
struct RecordingDeviceControls : DeviceControls {
    std::vector<std::pair<std::string, int32_t>> devices;
    // -1 means no item is selected; clearing a list resets it, as a list widget would.
    int deviceSelection = -1;
    std::vector<std::string> inputs;
    int inputSelection = -1;
    bool inputListEnabled = true, switchChecked = false, hintVisible = false;
    int meterInterval = 0;
    // Starts with the text the selection puts back after a loss, so tests can tell when it was
    // replaced.
    std::string hintText = "Select Input please....";
    // Every report and every loss message is kept in order, so a message told twice shows up
    // twice.
    std::vector<std::string> reports, losses;

    void clearDevices() override { devices.clear(), deviceSelection = -1; }
    void addDevice(const std::string &name, int32_t number) override
    {
        devices.emplace_back(name, number);
    }
    int deviceCount() const override { return static_cast<int>(devices.size()); }
    int selectedDevice() const override { return deviceSelection; }
    void selectDevice(int position) override { deviceSelection = position; }
    // at() throws on a position outside the list, so a stale position fails the test instead of
    // reading past the end.
    int32_t deviceNumber(int position) const override { return devices.at(position).second; }
    void clearInputs() override { inputs.clear(), inputSelection = -1; }
    void addInput(const std::string &name) override { inputs.push_back(name); }
    int inputCount() const override { return static_cast<int>(inputs.size()); }
    int selectedInput() const override { return inputSelection; }
    void selectInput(int position) override { inputSelection = position; }
    void setInputListEnabled(bool on) override { inputListEnabled = on; }
    bool inputSwitchChecked() const override { return switchChecked; }
    void setHintVisible(bool on) override { hintVisible = on; }
    void setHintText(const std::string &text) override { hintText = text; }
    void recordingLost(const std::string &message) override { losses.push_back(message); }
    void setMeterTimerInterval(int ms) override { meterInterval = ms; }
    void report(const std::string &text) override { reports.push_back(text); }
};

// Device flags as the scripted engine takes them; kDefault has the kEnabled bit set as well, so a
// default device is also listed.
constexpr uint32_t kEnabled = 1, kDefault = 3, kDisabled = 0;

class Selection : public testing::Test {
protected:
    // Start-up's share: enumerate, then run the device change once more.
    void startUp()
    {
        // Order matters: enumeration may already open a default device, and the following
        // deviceChange opens the selection again, which is why the tests see their calls doubled.
        selection.enumerateDevices();
        selection.deviceChange();
    }

    ScriptedEngine engine;
    RecordingDeviceControls controls;
    DetectorState state;
    DeviceSelection selection{engine, controls, state};
};

TEST_F(Selection, NoEnabledDeviceShowsTheHintAndOpensNothing)
{
    // With only a disabled device nothing is listed, so deviceChange just frees, and the channel
    // stays 0 and the meter timer off.
    engine.devices = {{"Gone", kDisabled}};
    startUp();
    EXPECT_TRUE(controls.devices.empty());
    EXPECT_TRUE(controls.hintVisible);
    EXPECT_EQ(engine.calls, (Calls{"Free"}));
    EXPECT_EQ(state.recordChannel, 0u);
    EXPECT_EQ(controls.meterInterval, 0);
}

TEST_F(Selection, DefaultDeviceOpensDuringEnumerationAndAgainAfter)
{
    // Device numbers are positions in the engine's list, so Mic is number 2 although it is the
    // second item listed, and Init receives that number.
    engine.devices = {{"Off", kDisabled}, {"Line", kEnabled}, {"Mic", kDefault}};
    startUp();
    // Only enabled devices are listed; item data is the device number.
    EXPECT_EQ(controls.devices,
              (std::vector<std::pair<std::string, int32_t>>{{"Line", 1}, {"Mic", 2}}));
    EXPECT_EQ(controls.deviceSelection, 1);
    EXPECT_EQ(engine.calls, (Calls{"Free", "Init 2", "Start 44100 1 0", "Free", "Init 2",
                                   "Start 44100 1 0"}));
    EXPECT_EQ(state.recordChannel, 101u);
    // This is 44100 / 16385 as a float, the same formula the 48000 test checks.
    EXPECT_EQ(state.binWidth, 2.6914861f);
    EXPECT_EQ(controls.meterInterval, 100);
    EXPECT_FALSE(controls.hintVisible);
}

TEST_F(Selection, DefaultRunsBeforeTheNextDeviceIsListed)
{
    // With two defaults each one opens as soon as it is listed, so the later one ends as the
    // selection at position 1.
    engine.devices = {{"A", kDefault}, {"B", kDefault}};
    selection.enumerateDevices();
    // A was opened while only A was listed; B's selection replaced it.
    EXPECT_EQ(engine.calls, (Calls{"Free", "Init 0", "Start 44100 1 0", "Free", "Init 1",
                                   "Start 44100 1 0"}));
    EXPECT_EQ(controls.deviceSelection, 1);
}

TEST_F(Selection, NoDefaultLeavesTheChoiceToTheUser)
{
    // Without a default nothing opens at start-up, and the only engine call is deviceChange's
    // Free.
    engine.devices = {{"A", kEnabled}, {"B", kEnabled}};
    startUp();
    EXPECT_EQ(controls.deviceSelection, -1);
    EXPECT_TRUE(controls.hintVisible);
    // Picking a position and calling deviceChange hides the hint and opens device number 1 after
    // another Free.
    controls.selectDevice(1); // the user's pick
    selection.deviceChange();
    EXPECT_FALSE(controls.hintVisible);
    EXPECT_EQ(engine.calls, (Calls{"Free", "Free", "Init 1", "Start 44100 1 0"}));
}

TEST_F(Selection, FailuresReportTheirCodeAndStop)
{
    // Each case opens the single default device twice, once in enumeration and once in
    // deviceChange, which is why a failing step leaves two identical reports.
    struct Case {
        const char *name;
        bool opens;
        int initError;
        bool startFails, infoFails;
        std::vector<std::string> reports;
        uint32_t channel;
        float binWidth;
        int meterInterval;
    };
    const std::string init = "BASS_Init error 23\nWhat went wrong.";
    const std::string negative = "BASS_Init error -1\nWhat went wrong.";
    const std::string start = "BASS_RecordStart error 3\nWhat went wrong.";
    const std::string info = "BASS_ChannelGetInfo error 5\nWhat went wrong.";
    // Init error 14 counts as success and recording goes on. A failed start leaves no channel. A
    // failed info read keeps the channel but leaves binWidth 0 and the meter timer off.
    const Case cases[] = {
        {"init fails", false, 23, false, false, {init, init}, 0, 0.0f, 0},
        {"already open counts as success", false, 14, false, false, {}, 101, 2.6914861f, 100},
        {"negative code", false, -1, false, false, {negative, negative}, 0, 0.0f, 0},
        {"start fails", true, 0, true, false, {start, start}, 0, 0.0f, 0},
        {"info fails", true, 0, false, true, {info, info}, 101, 0.0f, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEngine engine;
        // c.opens decides whether the scripted device opens and with it whether inputs are listed;
        // error 14 gets them listed even when it does not open.
        engine.devices = {{"Mic", kDefault, c.opens}};
        engine.inputs = {{"Front", 0, 0.5f}};
        engine.initError = c.initError;
        engine.startFails = c.startFails;
        engine.infoFails = c.infoFails;
        RecordingDeviceControls controls;
        DetectorState state;
        DeviceSelection selection(engine, controls, state);
        selection.enumerateDevices();
        selection.deviceChange();
        EXPECT_EQ(controls.reports, c.reports);
        EXPECT_EQ(state.recordChannel, c.channel);
        EXPECT_EQ(state.binWidth, c.binWidth);
        EXPECT_EQ(controls.meterInterval, c.meterInterval);
        // Inputs are listed once the device is open, whatever follows.
        EXPECT_EQ(controls.inputs.size(), c.opens || c.initError == 14 ? 1u : 0u);
    }
}

// Below the operation and the code, the engine's words for what happened,
// with the sound server's own explanation, as a sentence.
TEST_F(Selection, AReportSaysWhatHappenedInWords)
{
    // The report gives the operation and error code, then the engine's text with its first letter
    // raised and a full stop added; empty text drops that second line.
    engine.devices = {{"Mic", kDefault, false}};
    const struct {
        const char *words, *report;
    } cases[] = {
        {"the sound server refused the request: Access denied",
         "BASS_Init error 23\nThe sound server refused the request: Access denied."},
        {"", "BASS_Init error 23"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.words);
        engine.errorText = c.words;
        // The fixture is shared by both cases, so earlier reports are cleared and each case counts
        // only its own enumeration.
        controls.reports.clear();
        selection.enumerateDevices();
        ASSERT_EQ(controls.reports.size(), 1u);
        EXPECT_EQ(controls.reports[0], c.report);
    }
}

// The measurement takes the rate itself, not rebuilt from binWidth.
TEST_F(Selection, BinWidthAndSampleRateFollowTheChannelRate)
{
    engine.devices = {{"Mic", kDefault}};
    engine.rate = 48000;
    startUp();
    // The bin width is 48000 / 16385 here, and sampleRate is stored directly rather than
    // multiplied back from it.
    EXPECT_EQ(state.binWidth, static_cast<float>(48000.0 / 16385));
    EXPECT_EQ(state.sampleRate, 48000.0f);
}

TEST_F(Selection, InputsOnAndAudibleAreSelectedTheLastWins)
{
    engine.devices = {{"Mic", kDefault}};
    // An input is selectable when its flags lack 0x10000 and its volume is not 0. Front and the
    // unnamed input at position 3 qualify, and the later one, 3, ends selected.
    engine.inputs = {{"Front", 0, 0.7f},        {"Muted", 0, 0.0f},
                     {"Off", 0x10000, 0.9f},   {"", 0, -1.0f},
                     {"Quiet off", 0x10000, -1.0f}};
    startUp();
    EXPECT_EQ(controls.inputs, (std::vector<std::string>{"Front", "Muted", "Off", "", "Quiet off"}));
    EXPECT_EQ(controls.inputSelection, 3);
    // Unchecked switch: the cascade touches nothing.
    for (const std::string &call : engine.calls)
        EXPECT_EQ(call.find("SetInput"), std::string::npos) << call;
}

TEST_F(Selection, DeviceWithoutInputsStillRecords)
{
    // A device that reports no inputs still gets a channel.
    engine.devices = {{"Monitor of Speakers", kDefault}};
    startUp();
    EXPECT_TRUE(controls.inputs.empty());
    EXPECT_EQ(state.recordChannel, 101u);
}

TEST_F(Selection, CheckedSwitchCascadesWhileListing)
{
    engine.devices = {{"Mic", kDefault}};
    // B carries 0x10000 and D has volume 0, so only A and C are switched on while listing, and
    // each switch-on turns off the inputs listed before it.
    engine.inputs = {{"A", 0, 0.5f}, {"B", 0x10000, 0.5f}, {"C", 0, 0.5f}, {"D", 0, 0.0f}};
    controls.switchChecked = true;
    selection.enumerateDevices();
    // A on; then C on with the inputs listed before it off; D is not selectable.
    EXPECT_EQ(engine.calls, (Calls{"Free", "Init 0", "SetInput 0 on", "SetInput 2 on",
                                   "SetInput 0 off", "SetInput 1 off", "Start 44100 1 0"}));
}

TEST_F(Selection, InputSwitch)
{
    engine.inputs = {{"A", 0, 0.5f}, {"B", 0, 0.5f}, {"C", 0, 0.5f}};
    // Inputs are listed by hand, without enumerating, so the log holds only inputSwitch's calls.
    for (const auto &input : engine.inputs)
        controls.addInput(input.name);

    controls.selectInput(1);
    selection.inputSwitch(); // unchecked: nothing
    EXPECT_TRUE(engine.calls.empty());

    controls.switchChecked = true;
    controls.inputSelection = -1;
    selection.inputSwitch(); // nothing selected: nothing
    EXPECT_TRUE(engine.calls.empty());

    controls.selectInput(1);
    selection.inputSwitch();
    // With the box checked and position 1 selected, that input is switched on first, then every
    // other listed input is switched off in list order.
    EXPECT_EQ(engine.calls, (Calls{"SetInput 1 on", "SetInput 0 off", "SetInput 2 off"}));
    EXPECT_TRUE(controls.reports.empty());
}

TEST_F(Selection, InputSwitchFailures)
{
    // The fourth field set to false makes SetInput fail for A and C with error 20.
    engine.inputs = {{"A", 0, 0.5f, false}, {"B", 0, 0.5f}, {"C", 0, 0.5f, false}};
    for (const auto &input : engine.inputs)
        controls.addInput(input.name);
    controls.switchChecked = true;

    controls.selectInput(0); // switching on fails: nothing else is touched
    // A failed switch-on stops the step, so no input is switched off.
    selection.inputSwitch();
    EXPECT_EQ(engine.calls, (Calls{"SetInput 0 on"}));
    EXPECT_EQ(controls.reports, (Calls{"BASS_RecordSetInput error 20\nWhat went wrong."}));

    engine.calls.clear();
    controls.reports.clear();
    // Each failed switch-off is reported on its own and the loop carries on to the next input.
    controls.selectInput(1); // both offs fail: two messages, the loop goes on
    selection.inputSwitch();
    EXPECT_EQ(engine.calls, (Calls{"SetInput 1 on", "SetInput 0 off", "SetInput 2 off"}));
    EXPECT_EQ(controls.reports.size(), 2u);
}

TEST_F(Selection, SwitchEnableFollowsTheBox)
{
    // The input list is enabled exactly when the box is checked, in either direction.
    for (bool checked : {true, false, true}) {
        controls.switchChecked = checked;
        selection.switchEnable();
        EXPECT_EQ(controls.inputListEnabled, checked);
    }
}

// Following the server after start-up: the engine's change count tells
// when to read the list again.
class Following : public Selection {
protected:
    // Starts up on Mic as the default, then points liveChannel at the opened channel so the engine
    // sees the recording alive, and clears the log.
    void SetUp() override
    {
        engine.devices = {{"Line", kEnabled}, {"Mic", kDefault}};
        startUp();
        engine.liveChannel = state.recordChannel;
        engine.calls.clear();
    }

    using Listed = std::vector<std::pair<std::string, int32_t>>;
};

TEST_F(Following, NothingChangedAsksNothingButTheCount)
{
    // While deviceChanges does not rise, followDevices makes no logged engine call and leaves the
    // list as it is.
    for (int tick = 0; tick < 5; ++tick)
        selection.followDevices();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(controls.devices, (Listed{{"Line", 0}, {"Mic", 1}}));
    EXPECT_TRUE(controls.losses.empty());
}

TEST_F(Following, ANewDeviceIsListedAndTheChoiceKept)
{
    // Mic loses its default flag and USB gets one. The list is rebuilt with all three enabled, so
    // the numbers are 0, 1 and 2, but the open device and the selection stay.
    engine.devices.push_back({"USB", kDefault}); // the new default does not take over
    engine.devices[1].flags = kEnabled;
    ++engine.deviceChanges;
    selection.followDevices();
    EXPECT_EQ(controls.devices, (Listed{{"Line", 0}, {"Mic", 1}, {"USB", 2}}));
    EXPECT_EQ(controls.deviceSelection, 1);
    EXPECT_TRUE(engine.calls.empty()) << "the open device stays open";
    EXPECT_FALSE(controls.hintVisible);
}

TEST_F(Selection, WithNoChoiceANewDeviceOpensNothing)
{
    using Listed = std::vector<std::pair<std::string, int32_t>>;
    // With only a non-default device, start-up opens nothing, and a default that appears later
    // during following is listed but not opened.
    engine.devices = {{"Line", kEnabled}};
    startUp();
    engine.calls.clear();
    engine.devices.push_back({"USB", kDefault});
    ++engine.deviceChanges;
    selection.followDevices();
    EXPECT_EQ(controls.devices, (Listed{{"Line", 0}, {"USB", 1}}));
    EXPECT_EQ(controls.deviceSelection, -1);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(controls.hintVisible);
}

TEST_F(Following, ARecordingThatEndsOnItsOwnIsLostAndSaidSo)
{
    struct Case {
        const char *name;
        int error;
        const char *reason;
    };
    for (const Case &c :
         {Case{"server", 2, "the sound server went away: Connection terminated (error 2)"},
          Case{"device", 4, "the recording device went away: No such entity (error 4)"}}) {
        SCOPED_TRACE(c.name);
        // Clearing the devices and calling SetUp again gives each case a fresh start-up on the
        // shared fixture.
        controls.clearDevices();
        SetUp();
        controls.losses.clear();
        // liveChannel 0 makes the channel look ended, and lossError picks the reason.
        engine.liveChannel = 0;
        engine.lossError = c.error;
        // The engine's text is the reason without its code; the loss message is expected to add "
        // (error N)" itself.
        engine.errorText = std::string(c.reason).substr(0, std::string(c.reason).find(" (error"));
        selection.followDevices();
        ASSERT_EQ(controls.losses.size(), 1u);
        EXPECT_NE(controls.losses[0].find(c.reason), std::string::npos) << controls.losses[0];
        // A loss frees the engine and clears the channel and the selection. It also switches the
        // hint to the input-lost text.
        EXPECT_EQ(engine.calls, (Calls{"Free"}));
        EXPECT_EQ(state.recordChannel, 0u);
        EXPECT_EQ(controls.deviceSelection, -1);
        EXPECT_TRUE(controls.hintVisible);
        EXPECT_EQ(controls.hintText, "Input lost: select input please....");
        // A second follow finds nothing open, so the loss is told only once.
        selection.followDevices();
        EXPECT_EQ(controls.losses.size(), 1u) << "told once";
    }
}

// A recording that gets no audio because the server hangs keeps its
// device; the hint says why nothing moves until audio arrives again.
TEST_F(Following, AStalledRecordingIsSaidSoUntilAudioArrives)
{
    const uint32_t channel = state.recordChannel;
    // While stalled the hint says no audio. The channel and the selection stay, no engine call is
    // made and nothing counts as a loss.
    engine.stalled = true;
    for (int tick = 0; tick < 2; ++tick) {
        selection.followDevices();
        EXPECT_TRUE(controls.hintVisible);
        EXPECT_EQ(controls.hintText, "No audio: the sound server does not answer");
    }
    engine.stalled = false;
    selection.followDevices();
    EXPECT_FALSE(controls.hintVisible);
    EXPECT_TRUE(controls.losses.empty());
    EXPECT_EQ(state.recordChannel, channel);
    EXPECT_EQ(controls.deviceSelection, 1);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(Following, AClosedChannelIsNotALoss)
{
    engine.liveChannel = 0;
    // Error 6 on an ended channel is not treated as a loss, so the selection stays.
    engine.lossError = 6; // not a handle of a channel
    selection.followDevices();
    EXPECT_TRUE(controls.losses.empty());
    EXPECT_EQ(controls.deviceSelection, 1);
}

TEST_F(Following, TheOpenDeviceLeavingTheListIsALoss)
{
    // Disabling the open device and raising the change count drops Mic from the list, which counts
    // as a loss just like an ended channel.
    engine.devices[1].flags = kDisabled;
    ++engine.deviceChanges;
    selection.followDevices();
    EXPECT_EQ(controls.devices, (Listed{{"Line", 0}}));
    EXPECT_EQ(controls.losses.size(), 1u);
    EXPECT_EQ(state.recordChannel, 0u);
    EXPECT_EQ(controls.hintText, "Input lost: select input please....");
}

TEST_F(Following, AfterALossTheHintAsksForAnInputAgainOnceSomethingIsChosen)
{
    engine.liveChannel = 0;
    selection.followDevices();
    // After a loss any deviceChange, even with nothing selected, puts back the default hint text.
    controls.selectDevice(-1);
    selection.deviceChange();
    EXPECT_EQ(controls.hintText, "Select Input please....");
}

} // namespace
} // namespace selvane

// The real window over the real engine while the sound server changes under
// it: whole audio at the measurement's pace, lost servers and devices, new
// devices, and devices without a default.
#include "LiveWindow.h"

#include "FormShape.h"
#include "ModalAnswerer.h"
#include "PulseServer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace selvane::test {
namespace {

using selvane::testing::PulseServer;

// The hint the window shows once a recording ends on its own; it is compared exactly, so any
// change to the window's wording must be made here as well.
const QString kInputLost = QStringLiteral("Input lost: select input please....");

// Reads the entries top to bottom, only so that failure messages can print what the device list
// holds.
QStringList listed(QComboBox *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

// The sine source delivers 2-second blocks. With the device open a few
// seconds before Start, a default measurement takes its 27 transforms
// (20.06 s) without the ring dropping anything.
TEST(LiveDevices, TwentySecondsOfTwoSecondBlocksAreMeasuredWhole)
{
    PulseServer server({sineSource("sine", 432)});
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "sine"));
    // Lets the device record for three seconds before Start, so the engine already holds audio
    // when the measurement begins.
    QTest::qWait(3000);

    // The limit is twice the default of measure, because the 20-second measurement must finish
    // with room to spare.
    ASSERT_TRUE(live.measure("20", {}, 120000));
    // The 27 transforms cover slightly more than the 20 seconds asked, so the progress ends above
    // 100%.
    EXPECT_EQ(control<QLabel>(live.window, "labelProgress")->text(), QStringLiteral("100.31%"));
    EXPECT_EQ(live.frequencyText(), QStringLiteral("433.3006"));
    ChannelInfo info{};
    // A return of 1 means the engine knows the channel; the assertion stops the test before an
    // unfilled info is read.
    ASSERT_EQ(live.engine.channelGetInfo(live.window.detectorState().recordChannel, &info), 1);
    EXPECT_EQ(info.droppedBytes, 0u);
}

// A measurement whose recording ends on its own, and what the window shows.
class LostRecording : public ::testing::Test {
protected:
    // Needs the server already running with its default source set. It opens that device, checks a
    // record channel exists, presses Start and lets a second of measuring pass. Capturing stderr
    // comes last, so it starts before the test causes the loss.
    void startMeasuring()
    {
        ASSERT_TRUE(live.start());
        ASSERT_NE(live.window.detectorState().recordChannel, 0u);
        QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
        ASSERT_TRUE(live.window.timer1()->isEnabled());
        QTest::qWait(1000);
        ::testing::internal::CaptureStderr();
    }

    // Must follow startMeasuring, because reading the captured stderr needs a capture in progress.
    // It waits for Timer1 to stop, finds the reason in what the window printed, then checks every
    // trace of the run is gone: hint, badges, channel, meters and selection.
    void expectEndedWithoutVerdict(const char *reason)
    {
        ASSERT_TRUE(waitFor([&] { return !live.window.timer1()->isEnabled(); }));
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(reason), std::string::npos) << told;
        auto *hint = control<QLabel>(live.window, "Label4");
        EXPECT_FALSE(hint->isHidden());
        EXPECT_EQ(hint->text(), kInputLost);
        EXPECT_TRUE(captionFits(hint));
        EXPECT_TRUE(control<QPushButton>(live.window, "CmdStart")->isEnabled());
        EXPECT_FALSE(live.shows("Img432"));
        EXPECT_FALSE(live.shows("Img432No"));
        EXPECT_EQ(live.window.detectorState().recordChannel, 0u);
        EXPECT_EQ(live.window.shapeVoid()->left(), 0.0f) << "the meters are at rest";
        EXPECT_EQ(control<QComboBox>(live.window, "comboDevice")->currentIndex(), -1);
    }

    // A fixture member, built before the test body, so each test's server is destroyed before the
    // window and its engine.
    LiveWindow live;
};

TEST_F(LostRecording, AKilledServerEndsTheMeasurementAndTheNextServerIsListed)
{
    auto server = std::make_unique<PulseServer>(std::vector<std::string>{sineSource("sine", 432)});
    ASSERT_TRUE(server->running()) << server->error();
    // The default must be set before startMeasuring, because start-up opens the default device.
    ASSERT_TRUE(server->setDefaultSource("sine"));
    startMeasuring();
    server->kill();
    expectEndedWithoutVerdict("the sound server went away");
    auto *devices = control<QComboBox>(live.window, "comboDevice");
    // Once the server is gone, the list must drop its devices rather than keep names that can no
    // longer be opened.
    EXPECT_TRUE(waitFor([&] { return devices->count() == 0; })) << "the list shows no gone device";

    // A fresh server with a differently named source. The window must find it through the engine
    // without being restarted.
    PulseServer next({sineSource("usbmic", 440)});
    ASSERT_TRUE(next.running()) << next.error();
    EXPECT_TRUE(waitFor([&] { return devices->count() == 1; }))
        << "the engine reconnects and the list is read again";
    EXPECT_EQ(devices->currentIndex(), -1) << "nothing is opened behind the user's back";
    // With no device chosen, Start neither starts Timer1 nor keeps the lost-input text: the hint
    // goes back to its start-up wording.
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    EXPECT_FALSE(live.window.timer1()->isEnabled());
    EXPECT_EQ(control<QLabel>(live.window, "Label4")->text(), QStringLiteral("Select Input please...."));
}

TEST_F(LostRecording, AnUnloadedSourceEndsTheMeasurementAndANewSourceIsListed)
{
    // The server starts with only a null sink. The sine source is loaded afterwards as a module,
    // so it can later be removed by its module index.
    PulseServer server({"module-null-sink sink_name=out"});
    ASSERT_TRUE(server.running()) << server.error();
    const auto module = server.loadModule("module-sine-source", "source_name=sine rate=44100");
    ASSERT_TRUE(module) << server.error();
    ASSERT_TRUE(server.setDefaultSource("sine"));
    startMeasuring();
    auto *devices = control<QComboBox>(live.window, "comboDevice");
    // The list is checked for two entries, not one, after the single source is loaded; if the
    // count differs, the message prints what is there.
    ASSERT_EQ(devices->count(), 2) << listed(devices).join(", ").toStdString();

    // Unloading the module removes the very source being recorded, while the server itself keeps
    // running.
    ASSERT_TRUE(server.pactl({"unload-module", std::to_string(*module)}));
    expectEndedWithoutVerdict("the recording device went away");
    EXPECT_TRUE(waitFor([&] { return devices->count() == 1; }))
        << listed(devices).join(", ").toStdString();

    // A source under a new name must bring the count back to two without any action in the window.
    ASSERT_TRUE(server.loadModule("module-sine-source", "source_name=mic rate=44100"));
    EXPECT_TRUE(waitFor([&] { return devices->count() == 2; }));
}

// While the server hangs the window answers from what the engine knows:
// picking a device opens it without a word from the server, Start starts,
// Esc stops; the meters rest and the hint says why, until the server goes on
// and its audio arrives.
TEST(LiveDevices, AHungServerLeavesTheWindowAnswering)
{
    PulseServer server({sineSource("low", 432), sineSource("high", 440)});
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "low"));
    auto *devices = control<QComboBox>(live.window, "comboDevice");
    auto *hint = control<QLabel>(live.window, "Label4");
    ASSERT_EQ(devices->count(), 2);
    // Waits until the meters move, proving audio flows before the server stops answering.
    ASSERT_TRUE(waitFor([&] { return live.window.shapeVoid()->left() > 0; }));

    server.suspend();
    ModalAnswerer answerer(QMessageBox::Ok);
    // With two entries this picks the one not selected: index 0 gives 1, and 1 gives 0.
    const int other = 1 - devices->currentIndex();
    pickDevice(devices, other);
    // The streamed text is evaluated only when the expectation fails, which is the only time
    // front() has a box to read.
    EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes().front().text;
    // The device is opened from what the engine already knows, although the server cannot confirm
    // it.
    EXPECT_NE(live.window.detectorState().recordChannel, 0u);
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    EXPECT_TRUE(live.window.timer1()->isEnabled());
    EXPECT_TRUE(waitFor([&] { return !hint->isHidden(); }));
    EXPECT_EQ(hint->text(), QStringLiteral("No audio: the sound server does not answer"));
    EXPECT_TRUE(captionFits(hint));
    EXPECT_EQ(live.window.shapeVoid()->left(), 0.0f) << "the meters rest";
    // Esc must stop the measurement even though no audio ever arrived.
    QTest::keyClick(&live.window, Qt::Key_Escape);
    EXPECT_FALSE(live.window.timer1()->isEnabled());

    // After resuming, the hint hides and the meters move on their own, and the device picked
    // during the hang stays selected.
    server.resume();
    EXPECT_TRUE(waitFor([&] { return hint->isHidden(); }));
    EXPECT_TRUE(waitFor([&] { return live.window.shapeVoid()->left() > 0; }))
        << "the meters move again";
    EXPECT_EQ(devices->currentIndex(), other);
    EXPECT_TRUE(answerer.boxes().empty());
}

// The user's choice stays while devices come and go around it.
TEST(LiveDevices, ANewSourceJoinsTheListAndTheChoiceStays)
{
    PulseServer server({sineSource("sine", 432)});
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "sine"));
    auto *devices = control<QComboBox>(live.window, "comboDevice");
    const QString chosen = devices->currentText();
    const uint32_t channel = live.window.detectorState().recordChannel;

    // A new source that also becomes the server's default. This is the case where the window could
    // be tempted to follow the default.
    ASSERT_TRUE(server.loadModule("module-sine-source", "source_name=mic rate=44100"));
    ASSERT_TRUE(server.setDefaultSource("mic"));
    ASSERT_TRUE(waitFor([&] { return devices->count() == 2; }));
    ASSERT_TRUE(waitForTicks(live.window.timerDevices(), 2)); // its chance to change the choice
    // Two further ticks of the device timer have passed, so a change of choice would already have
    // happened.
    EXPECT_EQ(devices->currentText(), chosen);
    EXPECT_EQ(live.window.detectorState().recordChannel, channel) << "the open device stays open";
    EXPECT_FALSE(live.shows("Label4"));
}

// The real engine and server, with the server's default flag taken away:
// a sound server always names a default source while it has any.
class EngineWithoutDefault : public AudioEngine {
public:
    // Built on the test program's folder, like the engine in LiveWindow.
    EngineWithoutDefault() : AudioEngine(programFolder()) {}
    // Calls the real lookup and clears the default flag only when a device was found. A failed
    // lookup returns unchanged, with info left as the engine wrote it.
    int recordGetDeviceInfo(uint32_t device, DeviceInfo *info) override
    {
        const int found = AudioEngine::recordGetDeviceInfo(device, info);
        if (found)
            info->flags &= ~ENGINE_DEVICE_DEFAULT;
        return found;
    }
};

TEST(LiveDevices, DevicesWithoutADefaultAreListedWithNoneSelectedOrOpened)
{
    PulseServer server({sineSource("low", 432), sineSource("high", 440)});
    ASSERT_TRUE(server.running()) << server.error();
    // The window is built directly here because LiveWindow holds a plain AudioEngine, not this
    // subclass.
    EngineWithoutDefault engine;
    fPitchDetector window(engine);
    ASSERT_TRUE(window.startUp(programFolder(), embeddedEngineFile()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *devices = control<QComboBox>(window, "comboDevice");
    EXPECT_EQ(devices->count(), 2);
    // With no device flagged as default, start-up lists both devices but selects none, shows the
    // hint and opens no channel.
    EXPECT_EQ(devices->currentIndex(), -1);
    EXPECT_FALSE(control<QLabel>(window, "Label4")->isHidden());
    EXPECT_EQ(window.detectorState().recordChannel, 0u);

    // A pick by hand is enough to open a channel and hide the hint.
    pickDevice(devices, 1);
    EXPECT_TRUE(control<QLabel>(window, "Label4")->isHidden());
    EXPECT_NE(window.detectorState().recordChannel, 0u);
}

} // namespace
} // namespace selvane::test

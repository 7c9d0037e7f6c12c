// Exit, Help, closing the window and the engine's failure reports, over an
// engine that counts what the window asks of it.
#include "WindowFixture.h"

#include "FormTimer.h"
#include "ModalAnswerer.h"
#include "UrlCatcher.h"
#include "ReferenceSearch.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace selvane::test {
namespace {

// One default device that cannot be opened (code 4), and a channel that
// always has a transform waiting when the test gives it one.
class CountingEngine : public NoRecording {
public:
    // frees counts recordFree calls, which the Exit and close tests compare before and after.
    // channel is the only handle channelGetData serves, and 0 means none is set yet.
    int frees = 0;
    uint32_t channel = 0;

    // Device 0 is the only device reported; every higher index returns 0.
    int recordGetDeviceInfo(uint32_t device, DeviceInfo *info) override
    {
        if (device > 0)
            return 0;
        *info = {"Broken microphone", "test", 0x3};
        return 1;
    }
    // The comma operator counts the call, then returns 1.
    int recordFree() override { return ++frees, 1; }
    uint32_t channelGetData(uint32_t handle, void *buffer, uint32_t length) override
    {
        // Any handle other than the test's channel gets 0xFFFFFFFF, including handle 0 before a
        // channel is set.
        if (handle == 0 || handle != channel)
            return 0xFFFFFFFF;
        // A non-zero length gets 16384 silent floats. The return of 65536 equals 16384 floats of 4
        // bytes, so even a length-0 query reports a full block waiting.
        if (length != 0)
            std::fill_n(static_cast<float *>(buffer), 16384, 0.0f);
        return 65536;
    }
    uint64_t channelSeconds2Bytes(uint32_t, double seconds) override
    {
        // Treats the audio as 16-bit mono at 44100 Hz: 1 s gives 88200 bytes, with the seconds
        // truncated to whole samples first.
        return static_cast<uint64_t>(seconds * 44100) * 2;
    }
};

class Commands : public ::testing::Test {
protected:
    Commands()
    {
        // The end-of-process hook only counts, so a test can see whether Exit ended the program.
        window.setProcessEnd([this] { ++ends; });
        window.setStartupFailureHook([](const std::string &) {});
        // A program folder whose engine file is present, so start-up writes nothing.
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "bass.dll").close();
    }
    ~Commands() override
    {
        // The working directory is moved out first, so the process is never inside the folder it
        // deletes.
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(folder);
    }

    bool startAndShow()
    {
        if (!window.startUp(folder, {}))
            return false;
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // The pid in the name keeps test processes running at the same time from sharing a folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("selvane-commands-" + std::to_string(::getpid()));

    CountingEngine engine;
    // window is declared after engine, so it is built after the engine it uses and destroyed
    // before it.
    fPitchDetector window{engine};
    int ends = 0;
};

TEST_F(Commands, DefaultDeviceThatFailsIsReportedTwice)
{
    ModalAnswerer answerer(QMessageBox::Ok);
    ASSERT_TRUE(startAndShow());
    ASSERT_EQ(answerer.boxes().size(), 2u);
    for (const auto &box : answerer.boxes()) {
        EXPECT_EQ(box.text, "BASS_Init error 4\nThe recording device is not available.");
        EXPECT_EQ(box.title, "Selvane");
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
    }
    EXPECT_FALSE(control<QComboBox>(window, "comboInput")->isEnabled());
    // After the failure the window keeps its defaults: a 20 s capture, a 1 ms timer left stopped,
    // and focus on the seconds field.
    EXPECT_EQ(window.detectorState().captureSeconds, 20.0f);
    EXPECT_EQ(window.timer1()->interval(), 1);
    EXPECT_FALSE(window.timer1()->isEnabled());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(window, "textSec"));
}

TEST_F(Commands, ExitAnsweredNoLetsTheMeasurementGoOn)
{
    {
        ModalAnswerer failures(QMessageBox::Ok);
        ASSERT_TRUE(startAndShow());
    }
    // Setting channel 7 in both the engine and the detector state lets channelGetData serve the
    // measurement started below with a 1 s capture.
    engine.channel = 7;
    window.detectorState().recordChannel = 7;
    window.detectorState().sampleRate = 44100.0f;
    window.detectorState().binWidth = 2.6914861f;
    control<QLineEdit>(window, "textSec")->setText("1");
    QTest::mouseClick(control<QPushButton>(window, "CmdStart"), Qt::LeftButton);

    const int freesBefore = engine.frees;
    ModalAnswerer answerer(QMessageBox::No);
    window.mnuExit()->trigger();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    const auto &question = answerer.boxes()[0];
    EXPECT_EQ(question.text, "Exit ?");
    EXPECT_EQ(question.title, "Selvane");
    EXPECT_EQ(question.icon, QMessageBox::Information);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // The answer No is kept as 7; the next test sees Yes kept as 6.
    EXPECT_EQ(window.exitAnswer(), 7);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(engine.frees, freesBefore);
    // The measurement goes on to its end: the timer stops by itself after the 1 s capture, and
    // labelFreq then shows 440.
    EXPECT_TRUE(waitFor([&] { return !window.timer1()->isEnabled(); }));
    EXPECT_EQ(control<QLabel>(window, "labelFreq")->text(), "440");
}

TEST_F(Commands, ExitAnsweredYesFreesOnceAndEnds)
{
    // This runs without startUp; Yes still frees the recorder exactly once and calls the end hook
    // once.
    const int freesBefore = engine.frees;
    ModalAnswerer answerer(QMessageBox::Yes);
    window.mnuExit()->trigger();
    EXPECT_EQ(window.exitAnswer(), 6);
    EXPECT_EQ(engine.frees, freesBefore + 1);
    EXPECT_EQ(ends, 1);
}

TEST_F(Commands, ClosingFreesTwiceAndAlwaysCloses)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int freesBefore = engine.frees;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(engine.frees, freesBefore + 2);
    EXPECT_EQ(ends, 0);
}

TEST_F(Commands, HelpOpensTheDownloadPage)
{
    UrlCatcher catcher;
    window.mnuHelp()->trigger();
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0].path(), "/downloads/243/");
    EXPECT_EQ(catcher.opened[0].scheme(), "https");
}

TEST_F(Commands, F1OpensHelpAndCtrlQAsksToExit)
{
    {
        ModalAnswerer failures(QMessageBox::Ok);
        ASSERT_TRUE(startAndShow());
    }
    // The window is made active so that F1 and Ctrl+Q reach its shortcuts.
    QApplication::setActiveWindow(&window);
    UrlCatcher catcher;
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0].path(), "/downloads/243/");

    ModalAnswerer answerer(QMessageBox::No);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "Exit ?");
    EXPECT_EQ(ends, 0);
}

TEST_F(Commands, SettingsFieldsShowTheirOutcome)
{
    auto *seconds = control<QLineEdit>(window, "textSec");
    auto *scale = control<QLineEdit>(window, "textBinLevelScale");
    // Rows run in order on one window, so state carries over between them. A rejected seconds
    // value (0.5, abc, or 1e39, which is beyond float range) turns red and keeps the previous 2.5.
    // The scale field's red 0.1 and black 0.11 bracket its lower bound.
    const struct { QLineEdit *field; const char *text; QColor colour; float captureSeconds; } cases[] = {
        {seconds, "2.5", Qt::black, 2.5f},  {seconds, "0.5", QColor(255, 0, 0), 2.5f},
        {seconds, "abc", QColor(255, 0, 0), 2.5f}, {seconds, "1e39", QColor(255, 0, 0), 2.5f},
        {seconds, "20", Qt::black, 20.0f},  {scale, "0.1", QColor(255, 0, 0), 20.0f},
        {scale, "0.11", Qt::black, 20.0f}};
    for (const auto &c : cases) {
        c.field->setText(QLatin1String(c.text));
        EXPECT_EQ(c.field->palette().color(QPalette::Text), c.colour) << c.text;
        EXPECT_EQ(window.detectorState().captureSeconds, c.captureSeconds) << c.text;
    }
}

} // namespace
} // namespace selvane::test

// The window's measurement over the real engine, recording from a private
// PulseAudio server's sine source.
#include "WindowFixture.h"

#include "AudioEngine.h"
#include "FormTimer.h"
#include "PulseServer.h"
#include "ReferenceSearch.h"

#include <QLabel>
#include <QPushButton>

#include <ostream>
#include <string>

namespace selvane::test {
namespace {

struct SineCase {
    int frequency; // Hz
    const char *reference;
    bool badge432;
};

void PrintTo(const SineCase &c, std::ostream *out)
{
    *out << c.frequency << " Hz";
}

class MainWindowRecords : public ::testing::TestWithParam<SineCase> {};

TEST_P(MainWindowRecords, StartMeasuresTheInputAndShowsTheVerdict)
{
    const SineCase c = GetParam();
    // The private server's sine source runs at the case's frequency, 44,100 samples per second.
    selvane::testing::PulseServer server({"module-sine-source source_name=sine rate=44100 frequency=" +
                                          std::to_string(c.frequency)});
    ASSERT_TRUE(server.running()) << server.error();
    // The sine source becomes the default, so device 0 in recordInit records it.
    ASSERT_TRUE(server.setDefaultSource("sine"));

    AudioEngine engine; // bass.dll built next to the test
    fPitchDetector window(engine);
    DetectorState &state = window.detectorState();
    ASSERT_EQ(engine.recordInit(0), 1);
    state.recordChannel = engine.recordStart(44100, 1, 0, nullptr, nullptr);
    ASSERT_NE(state.recordChannel, 0u);
    state.sampleRate = 44100.0f;
    // 44100 / 16385 is the same bin width the fake-channel test hard-codes.
    state.binWidth = static_cast<float>(44100 / 16385.0);
    state.noteTable = buildNoteTable();
    window.measurementCycle().applyStartupDefaults();
    state.captureSeconds = 1.0f; // two transforms, about 1.5 s of audio
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(control<QPushButton>(window, "CmdStart"), Qt::LeftButton);
    // The timeout is 15 s, because real audio has to arrive before two transforms can complete.
    ASSERT_TRUE(waitFor([&] { return !window.timer1()->isEnabled(); }, 15000));
    EXPECT_EQ(control<QLabel>(window, "labelFreq")->text(), QLatin1String(c.reference));
    EXPECT_EQ(!control<QWidget>(window, "Img432")->isHidden(), c.badge432);
    EXPECT_EQ(!control<QWidget>(window, "Img432No")->isHidden(), !c.badge432);
    EXPECT_TRUE(control<QPushButton>(window, "CmdStart")->isEnabled());
    // The recording is released before the server goes out of scope.
    engine.recordFree();
}

// 432 Hz gets the badge and 440 Hz does not. Each reference is the value the window reports for
// that sine.
INSTANTIATE_TEST_SUITE_P(Sines, MainWindowRecords,
                         ::testing::Values(SineCase{432, "433.3006", true},
                                           SineCase{440, "441.4011", false}));

} // namespace
} // namespace selvane::test

// The program as a user runs it: the real window started up over the real
// engine file, bound through the real binding, recording from a private
// sound server.
#include "LiveWindow.h"

#include "AudioEngine.h"
#include "EmbeddedEngineFile.h"
#include "FormLine.h"
#include "FormShape.h"
#include "FormTimer.h"
#include "ModalAnswerer.h"
#include "ProgramFolder.h"
#include "MusicSignals.h"
#include "PulseServer.h"
#include "TestSignals.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>

#include <cmath>
#include <fstream>
#include <iterator>

namespace selvane::test {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PulseServer;

// hz is the frequency of the test source's sine, reference is the exact text the window must show
// as the frequency found, and is432 says which badge must show.
struct VerdictCase {
    int hz;
    const char *reference;
    bool is432;
};

// The test's name in ctest, stable between runs: "432 Hz".
void PrintTo(const VerdictCase &c, std::ostream *out)
{
    *out << c.hz << " Hz";
}

class SineVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(SineVerdict, DefaultSourceMeasuredOverTwoSeconds)
{
    const VerdictCase c = GetParam();
    PulseServer server({sineSource("sine", c.hz)});
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "sine"));
    // Index 0 is the only device, so the measurement runs on that default source.
    ASSERT_EQ(control<QComboBox>(live.window, "comboDevice")->currentIndex(), 0);

    ASSERT_TRUE(live.measure("2"));
    // The comparison is on the exact text, so any change in the estimator's output, such as 432 Hz
    // no longer giving "433.3006", fails this case.
    EXPECT_EQ(live.frequencyText(), QLatin1String(c.reference));
    EXPECT_EQ(live.shows("Img432"), c.is432);
    EXPECT_EQ(live.shows("Img432No"), !c.is432);
    EXPECT_EQ(live.shows("LblNo"), !c.is432);
}

// The generator names the cases "432Hz" and "440Hz" in gtest, while PrintTo gives the parameter's
// printed form.
INSTANTIATE_TEST_SUITE_P(Sines, SineVerdict,
                         ::testing::Values(VerdictCase{432, "433.3006", true},
                                           VerdictCase{440, "441.4011", false}),
                         [](const auto &info) { return std::to_string(info.param.hz) + "Hz"; });

class MusicVerdict : public ::testing::TestWithParam<double> {};

TEST_P(MusicVerdict, ChordsThroughAPipeSource)
{
    // The A4 of the chord sequence; only exactly 432.0 expects the 432 badge, and any other tuning
    // expects the other one.
    const double a4 = GetParam();
    PulseServer server;
    ASSERT_TRUE(server.addPipeSource("music")) << server.error();
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "music"));

    // The pipe plays what is written as fast as it is read: keep it fed with
    // the chords, a quarter second at a time, in order.
    const auto chords = selvane::testing::chordSequence(a4, 1.5);
    // The feed is passed to measure so the pipe keeps getting chords while the three-second
    // measurement runs.
    ASSERT_TRUE(live.measure("3", pipeFeed(server, "music", chords)));
    EXPECT_EQ(live.shows("Img432"), a4 == 432.0) << live.frequencyText().toStdString();
    EXPECT_EQ(live.shows("Img432No"), a4 != 432.0);
}

INSTANTIATE_TEST_SUITE_P(Tunings, MusicVerdict, ::testing::Values(432.0, 440.0));

TEST(LiveDetection, NoSourceShowsTheHintAndOpensNothing)
{
    PulseServer server; // no sources at all
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server));
    EXPECT_EQ(control<QComboBox>(live.window, "comboDevice")->count(), 0);
    EXPECT_TRUE(live.shows("Label4"));
    // With no device, no record channel is open.
    EXPECT_EQ(live.window.detectorState().recordChannel, 0u);
    // Interval 0 keeps the meter timer from ticking, while the device timer, checked next, goes on
    // ticking.
    EXPECT_EQ(live.window.timerVu()->interval(), 0);
    ASSERT_TRUE(waitForTicks(live.window.timerDevices(), 2)); // the window runs on
    EXPECT_EQ(live.window.shapeVoid()->left(), 0.0f);
    // This is the needle's start point at rest, which the next test compares a live level against.
    EXPECT_EQ(live.window.lineVuNeedle()->x1(), 2340.0f);
    EXPECT_EQ(live.window.lineVuNeedle()->y1(), 900.0f);
}

TEST(LiveDetection, MetersFollowTheLevelAndStopWithTheDevice)
{
    PulseServer server({sineSource("sine", 432)}); // amplitude 0.5
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "sine"));
    EXPECT_EQ(live.window.timerVu()->interval(), 100);

    FormShape *cover = live.window.shapeVoid();
    FormLine *needle = live.window.lineVuNeedle();
    // The cover should settle at half its width for the 0.5 amplitude sine, within 5 % of the
    // width; a width of 1000 gives a target of 500 with a tolerance of 50.
    const float half = cover->widthTwips() / 2, tolerance = cover->widthTwips() * 0.05f;
    EXPECT_TRUE(waitFor([&] { return std::abs(cover->left() - half) <= tolerance; }))
        << cover->left();
    // Compared with the rest point (2340, 900), a live level moves the start point up to about y
    // 418 and only a little in x.
    EXPECT_NEAR(needle->x1(), 2355.0f, 60.0f); // upright within a few degrees
    EXPECT_NEAR(needle->y1(), 418.0f, 5.0f);

    // Killing the server ends the device. The cover must fall to 0, and then both meters must stay
    // put over three more meter ticks, showing that the timer no longer moves them.
    server.kill();
    EXPECT_TRUE(waitFor([&] { return cover->left() == 0.0f; })) << "the meters fall to rest";
    const float left = cover->left(), x1 = needle->x1();
    ASSERT_TRUE(waitForTicks(live.window.timerVu(), 3));
    EXPECT_EQ(cover->left(), left);
    EXPECT_EQ(needle->x1(), x1);
}

TEST(LiveDetection, DeviceChangeDuringAMeasurementGoesOnWithTheNewChannel)
{
    PulseServer server({sineSource("low", 432), sineSource("high", 440)});
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "low"));
    auto *devices = control<QComboBox>(live.window, "comboDevice");
    ASSERT_EQ(devices->count(), 2);
    // The first channel is kept so the test can show afterwards that the switch opened a different
    // one.
    const uint32_t first = live.window.detectorState().recordChannel;

    bool switched = false;
    // The guard limits the switch to one, however often measure calls the callback; 1 - index
    // flips 0 to 1 or 1 to 0.
    auto switchOnce = [&] {
        if (switched)
            return;
        switched = true;
        pickDevice(devices, 1 - devices->currentIndex());
    };
    ASSERT_TRUE(live.measure("2", switchOnce));
    EXPECT_NE(live.window.detectorState().recordChannel, first);
    EXPECT_NE(live.window.detectorState().recordChannel, 0u);
    // The measurement must still end with a frequency found on the new channel, not with the text
    // "Freq".
    EXPECT_NE(live.frequencyText(), QLatin1String("Freq"));
}

// The badge's tooltip after a live measurement of music, or of drums: the
// tuning estimate in a sentence and the reference found, shown on hovering
// either picture although the pictures let the mouse through.
struct ToolTipCase {
    const char *name;
    // Each case builds its samples only when it runs, through this function.
    std::vector<int16_t> (*audio)();
    const char *badge;    // the picture that shows
    const char *sentence; // pattern of the first line
};

void PrintTo(const ToolTipCase &c, std::ostream *out) { *out << c.name; }

class BadgeToolTip : public ::testing::TestWithParam<ToolTipCase> {};

TEST_P(BadgeToolTip, TellsTheTuningOfWhatWasMeasured)
{
    const ToolTipCase &c = GetParam();
    PulseServer server;
    ASSERT_TRUE(server.addPipeSource("music")) << server.error();
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "music"));

    ASSERT_TRUE(live.measure("3", pipeFeed(server, "music", c.audio())));
    ASSERT_TRUE(live.shows(c.badge));

    const QString tip = control<QWidget>(live.window, c.badge)->toolTip();
    const QStringList lines = tip.split(QLatin1Char('\n'));
    // The tooltip has exactly two lines: the tuning sentence, then the reference found.
    ASSERT_EQ(lines.size(), 2) << tip.toStdString();
    // anchoredPattern makes the pattern match the whole first line rather than part of it.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(c.sentence)))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QLatin1String("Reference found: ") + live.frequencyText() +
                            QLatin1String(" Hz"));
    // LblNo shows only with the other badge, and then carries the same tooltip.
    if (live.shows("LblNo")) {
        EXPECT_EQ(control<QWidget>(live.window, "LblNo")->toolTip(), tip);
    }

    // Hovering the picture shows the tooltip: the request goes where Qt
    // sends it, to the control under the mouse that takes mouse events (the
    // picture's parent, or LblNo on the blank badge).
    auto *badge = control<QWidget>(live.window, c.badge);
    QWidget *client = badge->parentWidget();
    // Both points, the centre and a point 5 pixels in from the top-left corner, lie inside the
    // picture.
    for (const QPoint at : {badge->geometry().center(), badge->geometry().topLeft() + QPoint(5, 5)}) {
        // When childAt finds no child at the point, the client widget itself gets the event.
        QWidget *under = client->childAt(at) ? client->childAt(at) : client;
        // The point is moved from client coordinates into those of the receiving widget, and the
        // global position follows from that.
        const QPoint local = under->mapFrom(client, at);
        QHelpEvent hover(QEvent::ToolTip, local, under->mapToGlobal(local));
        QApplication::sendEvent(under, &hover);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), tip);
        // Hiding the tooltip before the next point keeps the previous one from making isVisible
        // true.
        QToolTip::hideText();
    }
}

// For the piano at 432, the sentence allows an A4 of 431 or 432 with two decimals, 30 to 32 cents
// below 440 (432 Hz is about 31.8 cents below it), and a confidence of 90 to 100 %. The drum loop
// must give the no-pitch sentence.
INSTANTIATE_TEST_SUITE_P(
    Audio, BadgeToolTip,
    ::testing::Values(
        ToolTipCase{"piano at 432 Hz", [] { return selvane::testing::pianoPiece(432.0, 6.0); },
                    "Img432",
                    "A4 = 43[12]\\.[0-9]{2} ± [0-9]\\.[0-9]{2} Hz, 3[0-2]\\.[0-9] cents below 440 Hz \\(confidence "
                    "(9[0-9]|100) %\\)"},
        ToolTipCase{"drum loop", [] { return selvane::testing::drumLoop(6.0); }, "Img432No",
                    "No steady pitch was found in this audio"}));

// Start-up in a program folder of the test's own: the engine file is
// written there when missing and bound from there.
class EngineFileAtStartup : public ::testing::Test {
protected:
    EngineFileAtStartup()
    {
        // The process id in the name keeps each test process's folder separate.
        folder = fs::temp_directory_path() / ("selvane-startup-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~EngineFileAtStartup() override
    {
        // startUp changes the current path into the folder, so the path is moved back before the
        // folder is removed, and later tests do not run from a deleted directory.
        fs::current_path(programFolder());
        fs::remove_all(folder);
    }

    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The single 432 Hz source is why each start-up below expects exactly one device.
    PulseServer server{{sineSource("sine", 432)}};
    fs::path folder;
};

TEST_F(EngineFileAtStartup, MissingFileIsWrittenByteForByteAndUsed)
{
    ASSERT_TRUE(server.running()) << server.error();
    AudioEngine engine(folder);
    fPitchDetector window(engine);
    ASSERT_TRUE(window.startUp(folder, embeddedEngineFile()));
    const auto bytes = embeddedEngineFile();
    // The written file must equal the embedded bytes exactly.
    EXPECT_EQ(read(folder / "bass.dll"),
              std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    EXPECT_EQ(fs::current_path(), fs::canonical(folder));
    EXPECT_EQ(control<QComboBox>(window, "comboDevice")->count(), 1);
    EXPECT_NE(window.detectorState().recordChannel, 0u);
}

TEST_F(EngineFileAtStartup, PresentFileIsUsedUntouched)
{
    ASSERT_TRUE(server.running()) << server.error();
    fs::copy_file(programFolder() / "bass.dll", folder / "bass.dll");
    // The stamp is set a day back, so any rewrite would move the time to now and fail the equality
    // below.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(folder / "bass.dll", stamp);
    AudioEngine engine(folder);
    fPitchDetector window(engine);
    ASSERT_TRUE(window.startUp(folder, embeddedEngineFile()));
    EXPECT_EQ(fs::last_write_time(folder / "bass.dll"), stamp);
    EXPECT_EQ(control<QComboBox>(window, "comboDevice")->count(), 1);
}

TEST_F(EngineFileAtStartup, UnloadableFileIsReportedByName)
{
    // A file that exists but is not a library, so nothing is written over it and the load must
    // fail.
    std::ofstream(folder / "bass.dll") << "not a library";
    AudioEngine engine(folder);
    std::vector<std::string> told;
    engine.setLoadFailureHook([&](const std::string &message) { told.push_back(message); });
    fPitchDetector window(engine);
    window.startUp(folder, embeddedEngineFile());
    ASSERT_FALSE(told.empty());
    // The message must name the file's full path.
    EXPECT_NE(told.front().find((folder / "bass.dll").string()), std::string::npos) << told.front();
    // The file is left as it was and not replaced with the embedded bytes.
    EXPECT_EQ(read(folder / "bass.dll"), "not a library");
}

TEST_F(EngineFileAtStartup, FolderThatCannotBeEnteredEndsStartUp)
{
    NoRecording engine;
    fPitchDetector window(engine);
    std::vector<std::string> told;
    window.setStartupFailureHook([&](const std::string &message) { told.push_back(message); });
    // startUp returns false for a folder that does not exist, and the hook is told exactly once,
    // with the folder's name in the message.
    EXPECT_FALSE(window.startUp(folder / "missing", embeddedEngineFile()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("missing"), std::string::npos);
}

} // namespace
} // namespace selvane::test

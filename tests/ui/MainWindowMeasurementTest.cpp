/*
 * Tests the main window's measurement cycle against a fake channel, with no sound device involved.
 * SteadyChannel always reports a transform's worth of audio, so each timer tick finds data. The
 * parameterised case shows the Start → ticks → verdict path through the event loop. The
 * MeasuringWindow fixture covers Stop, Esc and the progress bar's tooltip. The remaining tests
 * cover Start without a recording channel, how float progress values reach the integer
 * QProgressBar, and how the frequency label sizes itself to its text.
 */
#include "WindowFixture.h"

#include "FormTimer.h"
#include "ReferenceSearch.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace selvane::test {
namespace {

// A channel that always has a transform's worth of audio waiting, whose
// spectra carry energy in one cell (or none), at 88,200 bytes per second.
class SteadyChannel : public NoRecording {
public:
    explicit SteadyChannel(int loudCell) : loudCell_(loudCell) {}

    // A zero length is treated as a query for how much is waiting, and it always answers one full
    // transform. Any other call fills kMagnitudeCells floats with zeros and then raises loudCell_
    // to 1.
    uint32_t channelGetData(uint32_t, void *buffer, uint32_t length) override
    {
        if (length == 0)
            return kTransformBytes;
        auto *cells = static_cast<float *>(buffer);
        std::fill(cells, cells + kMagnitudeCells, 0.0f);
        if (loudCell_ >= 0)
            cells[loudCell_] = 1.0f;
        return kTransformBytes;
    }

    // At 88,200 bytes per second, the default 20 s comes to 1,764,000 bytes.
    uint64_t channelSeconds2Bytes(uint32_t, double seconds) override
    {
        return static_cast<uint64_t>(seconds * 88200);
    }

private:
    int loudCell_;
};

struct VerdictCase {
    // Any value from 0 up indexes the magnitude cells directly, so it must stay below
    // kMagnitudeCells.
    int loudCell; // -1: silence
    const char *reference;
    bool badge432;
};

void PrintTo(const VerdictCase &c, std::ostream *out)
{
    *out << "reference " << c.reference;
}

class MainWindowMeasures : public ::testing::TestWithParam<VerdictCase> {};

// Start, the measurement timer's ticks and the completion reach the
// window's controls through its event loop.
TEST_P(MainWindowMeasures, StartRunsTheTimerUntilTheVerdictShows)
{
    // The order matters here: applyStartupDefaults runs after the note table and rates are set,
    // and captureSeconds is overridden only after it, so the defaults cannot replace the shorter
    // length.
    const VerdictCase c = GetParam();
    SteadyChannel channel(c.loudCell);
    fPitchDetector window(channel);
    window.detectorState().noteTable = buildNoteTable();
    window.detectorState().sampleRate = 44100.0f;
    // This is 44100 / 16385, the same bin width the recording test computes.
    window.detectorState().binWidth = 2.6914861f;
    window.measurementCycle().applyStartupDefaults();
    window.detectorState().captureSeconds = 1.0f; // two transforms
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *start = control<QPushButton>(window, "CmdStart");
    auto *stop = control<QPushButton>(window, "CmdStop");
    auto *bar = control<QProgressBar>(window, "ProgBar");
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(window.timer1()->isTicking());

    // The timer switching off marks the end of the measurement. Waiting on it lets the queued
    // ticks and the completion reach the labels before they are read.
    ASSERT_TRUE(waitFor([&] { return !window.timer1()->isEnabled(); }));
    EXPECT_EQ(control<QLabel>(window, "labelFreq")->text(), QLatin1String(c.reference));
    // Both cases expect the same progress text and bar value, so these depend only on the length
    // and the channel's byte rate, not on the spectra.
    EXPECT_EQ(control<QLabel>(window, "labelProgress")->text(), QStringLiteral("148.61%"));
    EXPECT_EQ(bar->value(), 110);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    // Img432 shows only for a 432 verdict. Img432No and LblNo show only for the other verdict.
    EXPECT_EQ(!control<QWidget>(window, "Img432")->isHidden(), c.badge432);
    EXPECT_EQ(!control<QWidget>(window, "Img432No")->isHidden(), !c.badge432);
    EXPECT_EQ(!control<QWidget>(window, "LblNo")->isHidden(), !c.badge432);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, MainWindowMeasures,
                         ::testing::Values(VerdictCase{160, "433.3006", true},
                                           VerdictCase{-1, "440", false}));

// A shown window over a channel that always has audio waiting.
class MeasuringWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.measurementCycle().applyStartupDefaults();
    }

    QPushButton *button(const char *name) { return control<QPushButton>(window, name); }

    // Declared before window, so the channel is built first and destroyed last, and the window
    // never outlives it.
    SteadyChannel audio{-1};
    fPitchDetector window{audio};
};

// The Stop button and Esc run the same handler.
TEST_F(MeasuringWindow, StopAndEscEndTheMeasurementAndResetTheBar)
{
    // Both passes run on the same window. The Esc pass therefore also checks that Start works
    // again after a stop.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Stop");
        QTest::mouseClick(button("CmdStart"), Qt::LeftButton);
        ASSERT_TRUE(window.timer1()->isEnabled());
        // A non-zero value is planted so that the reset to 0 below shows.
        window.setProgressValue(8.0f);
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(button("CmdStop"), Qt::LeftButton);
        EXPECT_TRUE(button("CmdStart")->isEnabled());
        EXPECT_FALSE(button("CmdStop")->isEnabled());
        EXPECT_FALSE(window.timer1()->isEnabled());
        EXPECT_EQ(control<QProgressBar>(window, "ProgBar")->value(), 0);
    }
}

TEST_F(MeasuringWindow, EscWhileIdleChangesNothing)
{
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(button("CmdStart")->isEnabled());
    EXPECT_FALSE(window.timer1()->isEnabled());
}

TEST_F(MeasuringWindow, TheBarsToolTipSaysTheLengthAndHowFarItIs)
{
    QTest::mouseClick(button("CmdStart"), Qt::LeftButton);
    auto *bar = control<QProgressBar>(window, "ProgBar");
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Measuring 20 s: 0 %"));
    // At 20 s the 1,764,000 bytes make 27 transforms. 13 ticks give 13 / 27 ≈ 0.481, which the
    // tooltip shows as 48 %.
    for (int i = 0; i < 13; ++i)
        window.measurementCycle().tick(); // 13 of 1,764,000 bytes' 27 transforms
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Measuring 20 s: 48 %"));
}

TEST_F(MainWindowTest, StartWithoutARecordingChannelShowsTheHintAndStartsNothing)
{
    showWindow();
    window.measurementCycle().applyStartupDefaults();
    auto *hint = control<QLabel>(window, "Label4");
    // The hint is first set to a different text, so the check below proves that Start rewrote it.
    hint->setText(QStringLiteral("Input lost: select input please...."));
    QTest::mouseClick(control<QPushButton>(window, "CmdStart"), Qt::LeftButton);
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(), QStringLiteral("Select Input please...."));
    EXPECT_TRUE(control<QPushButton>(window, "CmdStart")->isEnabled());
    EXPECT_FALSE(window.timer1()->isEnabled());
    EXPECT_TRUE(control<QProgressBar>(window, "ProgBar")->isHidden());
}

struct BarCase {
    float maximum;
    float value;
    int shownMaximum;
    int shownValue;
};

void PrintTo(const BarCase &c, std::ostream *out)
{
    *out << "value " << c.value << " of " << c.maximum;
}

class ProgressBarShows : public MainWindowTest, public ::testing::WithParamInterface<BarCase> {};

// The window keeps the exact value; the bar shows it rounded into range.
TEST_P(ProgressBarShows, TheValueRoundedAndHeldInItsRange)
{
    // Cases from the list below: 3.6 rounds to 4, -4 and NaN show as 0, and 112 and infinity are
    // held at the maximum of 110. The window still reports the unrounded value.
    const BarCase c = GetParam();
    window.setProgressMaximum(c.maximum);
    window.setProgressValue(c.value);
    auto *bar = control<QProgressBar>(window, "ProgBar");
    EXPECT_EQ(bar->maximum(), c.shownMaximum);
    EXPECT_EQ(bar->value(), c.shownValue);
    EXPECT_FLOAT_EQ(window.progressMaximum(), c.maximum);
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(window.progressValue()));
    } else {
        EXPECT_FLOAT_EQ(window.progressValue(), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBarShows,
    ::testing::Values(BarCase{110, 4, 110, 4}, BarCase{110, 108, 110, 108},
                      BarCase{110, 112, 110, 110}, BarCase{110, 3.6f, 110, 4},
                      BarCase{110, -4, 110, 0}, BarCase{238, 112, 238, 112},
                      BarCase{110, std::numeric_limits<float>::quiet_NaN(), 110, 0},
                      BarCase{110, std::numeric_limits<float>::infinity(), 110, 110}));

TEST_F(MainWindowTest, WideningTheRangeShowsAValueHeldBeforeAtItsPlace)
{
    // The value 112 is set while the maximum is still 110. Once the range widens to 238, the bar
    // shows the exact 112 the window kept.
    window.setProgressValue(112.0f);
    window.setProgressMaximum(238.0f);
    EXPECT_EQ(control<QProgressBar>(window, "ProgBar")->value(), 112);
}

// labelFreq widens and narrows with the reference text; its height stays.
TEST_F(MainWindowTest, FrequencyLabelFollowsItsCaption)
{
    showWindow();
    auto *label = control<QLabel>(window, "labelFreq");
    const int height = label->height();
    // The long caption is set first, so the shorter one after it must narrow the label.
    window.setFrequencyText("433.3006");
    const int wide = label->width();
    EXPECT_EQ(label->text(), QStringLiteral("433.3006"));
    EXPECT_GE(wide, label->fontMetrics().horizontalAdvance(label->text()));
    window.setFrequencyText("440");
    EXPECT_LT(label->width(), wide);
    EXPECT_EQ(label->height(), height);
}

} // namespace
} // namespace selvane::test

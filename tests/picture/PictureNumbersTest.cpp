// The numbers written beside the histogram, for each kind of outcome.
#include "PictureNumbers.h"

#include <gtest/gtest.h>

namespace selvane::picture {
namespace {

using Lines = std::vector<std::string>;

PictureData reliableData()
{
    PictureData data;
    TuningEstimate &tuning = data.details.overall;
    tuning.reliable = true;
    tuning.a4Hz = 432.07;
    tuning.cents = -31.53;
    tuning.confidence = 0.834;
    tuning.uncertaintyCents = 0.48;
    data.details.secondsAnalysed = 20.06;
    data.reference = 433.3006f;
    return data;
}

TEST(PictureNumbers, ReliableTuningWithEveryFigure)
{
    EXPECT_EQ(pictureNumbers(reliableData()),
              (Lines{"A4 = 432.07 Hz", "-31.53 cents", "± 0.12 Hz (± 0.48 cents)",
                     "Confidence 83 %", "20.1 s analysed", "Reference found: 433.3006 Hz"}));
}

TEST(PictureNumbers, CentsAbove440CarryAPlusAndZeroNone)
{
    PictureData data = reliableData();
    data.details.overall.cents = 3.1;
    EXPECT_EQ(pictureNumbers(data)[1], "+3.10 cents");
    data.details.overall.cents = -0.001;
    EXPECT_EQ(pictureNumbers(data)[1], "0.00 cents");
}

TEST(PictureNumbers, TheLocalesSeparatorAndAChangeOfTuning)
{
    PictureData data = reliableData();
    data.decimalSeparator = ",";
    data.details.overall.change = TuningChange{440.3, 431.9, 31.0};
    const Lines lines = pictureNumbers(data);
    EXPECT_EQ(lines.front(), "A4 = 432,07 Hz");
    EXPECT_EQ(lines.back(), "Tuning changes from 440,3 to 431,9 Hz at 0:31");
}

TEST(PictureNumbers, NoSteadyPitchKeepsConfidenceAndReference)
{
    PictureData data = reliableData();
    data.details.overall.reliable = false;
    data.details.overall.confidence = 0.2;
    EXPECT_EQ(pictureNumbers(data), (Lines{"No steady pitch", "Confidence 20 %", "20.1 s analysed",
                                           "Reference found: 433.3006 Hz"}));
}

TEST(PictureNumbers, SilenceSaysNoSignalOnly)
{
    PictureData data = reliableData();
    data.details.overall = TuningEstimate{};
    data.details.overall.noSignal = true;
    EXPECT_EQ(pictureNumbers(data), (Lines{"No signal", "20.1 s analysed"}));
}

// While measuring there is no reference yet.
TEST(PictureNumbers, NoReferenceBeforeTheSearch)
{
    PictureData data = reliableData();
    data.reference.reset();
    EXPECT_EQ(pictureNumbers(data).back(), "20.1 s analysed");
}

} // namespace
} // namespace selvane::picture

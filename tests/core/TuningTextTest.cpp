#include "TuningText.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

TEST(TuningSentence, SaysWhereA4LiesAndHowSureItIs)
{
    const struct {
        TuningEstimate tuning;
        const char *sentence;
    } cases[] = {
        {{true, 432.07, -31.52, 0.83}, "A4 = 432.1 Hz, 31.5 cents below 440 Hz (confidence 83 %)"},
        {{true, 444.4, 17.22, 0.996}, "A4 = 444.4 Hz, 17.2 cents above 440 Hz (confidence 100 %)"},
        {{true, 440.01, 0.04, 0.5}, "A4 = 440.0 Hz, 0.0 cents from 440 Hz (confidence 50 %)"},
        {{true, 439.99, -0.04, 0.5}, "A4 = 440.0 Hz, 0.0 cents from 440 Hz (confidence 50 %)"},
        {{true, 424.0, -64.13, 0.755}, "A4 = 424.0 Hz, 64.1 cents below 440 Hz (confidence 76 %)"},
        {{false, 432.0, -31.77, 0.3}, "No steady pitch was found in this audio"},
        {{}, "No steady pitch was found in this audio"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tuningSentence(c.tuning, "."), c.sentence);
}

TEST(BadgeToolTip, AddsTheReferenceFoundOnASecondLine)
{
    EXPECT_EQ(badgeToolTip({true, 432.07, -31.52, 0.83}, 433.3005676f, "."),
              "A4 = 432.1 Hz, 31.5 cents below 440 Hz (confidence 83 %)\n"
              "Reference found: 433.3006 Hz");
    EXPECT_EQ(badgeToolTip({}, 440.0f, "."),
              "No steady pitch was found in this audio\nReference found: 440 Hz");
    EXPECT_EQ(badgeToolTip({true, 432.07, -31.52, 0.83}, 433.3005676f, ","),
              "A4 = 432,1 Hz, 31,5 cents below 440 Hz (confidence 83 %)\n"
              "Reference found: 433,3006 Hz");
}

} // namespace
} // namespace selvane

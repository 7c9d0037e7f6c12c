// The window's listen indicator: what it says of the status, and when it
// warns.
#include "ListenIndicator.h"

#include <gtest/gtest.h>

using namespace selvane;

namespace {

// Output name and latency are fixed, so only tuning, dropouts and silence vary between cases. The
// latency of 0.0954 s shows as 95 ms.
listen::ListenStatus status(double sourceA4, bool measured, double shiftCents,
                            uint64_t underruns = 0, bool silent = false)
{
    listen::ListenStatus status;
    status.sourceA4 = sourceA4;
    status.measured = measured;
    status.shiftCents = shiftCents;
    status.underruns = underruns;
    status.outputSilent = silent;
    status.output = "speakers";
    status.latencySeconds = 0.0954;
    return status;
}

// dropoutsLately is handed to listenIndicator as its third argument, separately from the status's
// dropout count.
struct IndicatorCase {
    const char *name;
    listen::ListenStatus status;
    bool dropoutsLately;
    const char *text;
    bool warning;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const IndicatorCase &c, std::ostream *out) { *out << c.name; }

class Indicator : public ::testing::TestWithParam<IndicatorCase> {};

TEST_P(Indicator, SaysTheTuningAndWarnsOfSilenceAndDropouts)
{
    const IndicatorCase &c = GetParam();
    // Every case listens at a 432 Hz target.
    const ListenIndicator indicator = listenIndicator(c.status, 432.0, c.dropoutsLately);
    EXPECT_EQ(indicator.text, c.text);
    EXPECT_EQ(indicator.warning, c.warning);
}

// The shift is rounded to one decimal with a true minus sign (−31.63 gives −31.6). An unmeasured
// source adds "assumed". A dropout count shows only when dropoutsLately is set, singular for 1.
// Silent output replaces the tuning text and warns.
INSTANTIATE_TEST_SUITE_P(
    Statuses, Indicator,
    ::testing::Values(
        IndicatorCase{"Measured", status(439.8, true, -31.63), false,
                      "Listening at 432 Hz: 439.8 \u2192 432 Hz, \u221231.6 c", false},
        IndicatorCase{"Assumed", status(440.0, false, -31.77), false,
                      "Listening at 432 Hz: 440.0 assumed \u2192 432 Hz, \u221231.8 c", false},
        IndicatorCase{"BelowTarget", status(428.0, true, 16.11), false,
                      "Listening at 432 Hz: 428.0 \u2192 432 Hz, +16.1 c", false},
        IndicatorCase{"OldDropoutsAreNotWarnedOf", status(439.8, true, -31.63, 3), false,
                      "Listening at 432 Hz: 439.8 \u2192 432 Hz, \u221231.6 c", false},
        IndicatorCase{"DropoutsLately", status(439.8, true, -31.63, 3), true,
                      "Listening at 432 Hz: 439.8 \u2192 432 Hz, \u221231.6 c, 3 dropouts", true},
        IndicatorCase{"OneDropout", status(439.8, true, -31.63, 1), true,
                      "Listening at 432 Hz: 439.8 \u2192 432 Hz, \u221231.6 c, 1 dropout", true},
        IndicatorCase{"SilentOutput", status(439.8, true, -31.63, 0, true), false,
                      "Listening at 432 Hz: no sound comes out while sound comes in", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Indicator, DetailsNameTheOutputLatencyAndDropouts)
{
    // The dropout count appears in the details even though dropoutsLately is false.
    const ListenIndicator indicator = listenIndicator(status(439.8, true, -31.63, 2), 432.0, false);
    EXPECT_EQ(indicator.details,
              "Tuning measured over the last 20 s\nPlaying into speakers, latency 95 ms\nDropouts: 2");
    listen::ListenStatus late = status(439.8, true, -31.63, 2);
    // A Late cause on the last dropout appends its reason to the count.
    late.lastDropout = listen::DropoutCause::Late;
    EXPECT_EQ(listenIndicator(late, 432.0, false).details,
              "Tuning measured over the last 20 s\nPlaying into speakers, latency 95 ms\nDropouts: "
              "2, the last as the machine is too busy");
}

TEST(Dropouts, AreWarnedOfForTenSecondsAfterTheCountRises)
{
    using namespace std::chrono_literals;
    DropoutWatch watch;
    const auto start = DropoutWatch::Clock::now();
    // A zero count at the start is no rise, so there is nothing to warn of.
    EXPECT_FALSE(watch.lately(0, start));
    // The count rising from 0 to 2 at 1 s opens the window.
    EXPECT_TRUE(watch.lately(2, start + 1s));
    EXPECT_TRUE(watch.lately(2, start + 10s));
    // Ten seconds after the rise the warning has ended, and an unchanged count does not renew it.
    EXPECT_FALSE(watch.lately(2, start + 11s));
    // A new rise at 12 s opens a fresh window, which is over by 23 s.
    EXPECT_TRUE(watch.lately(3, start + 12s));
    EXPECT_FALSE(watch.lately(3, start + 23s));
}

} // namespace

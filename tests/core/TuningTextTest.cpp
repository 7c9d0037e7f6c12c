/*
 * Checks the text shown for a tuning estimate: the main sentence, the change sentence and the
 * badge tool tip, each given the decimal separator to print. Estimates are built by hand, so each
 * expected string pins down only rounding and wording.
 */
#include "TuningText.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

// Builds a reliable estimate with an uncertainty of 0.5 cents by default. The expected ± figures
// match A4 × (2^(u/1200) − 1): 432.07 × (2^(0.5/1200) − 1) ≈ 0.125 → 0.12 Hz, and 444.40 at 2
// cents ≈ 0.514 → 0.51.
TuningEstimate tuned(double a4Hz, double cents, double confidence, double uncertaintyCents = 0.5)
{
    TuningEstimate tuning;
    tuning.reliable = true;
    tuning.a4Hz = a4Hz;
    tuning.cents = cents;
    tuning.confidence = confidence;
    tuning.uncertaintyCents = uncertaintyCents;
    return tuning;
}

// Leaves reliable false but still sets a pitch and a confidence, so the expected sentences show
// that neither is printed for an unreliable estimate.
TuningEstimate unreliable(bool noSignal)
{
    TuningEstimate tuning;
    tuning.noSignal = noSignal;
    tuning.a4Hz = 432.0;
    tuning.confidence = 0.3;
    return tuning;
}

TEST(TuningSentence, SaysWhereA4LiesHowPreciselyAndHowSure)
{
    // Confidence prints as a rounded percentage (0.996 → 100 %, 0.755 → 76 %), and cents within
    // ±0.05 read as "0.0 cents from 440 Hz" on either side.
    const struct {
        TuningEstimate tuning;
        const char *sentence;
    } cases[] = {
        {tuned(432.07, -31.52, 0.83), "A4 = 432.07 ± 0.12 Hz, 31.5 cents below 440 Hz (confidence 83 %)"},
        {tuned(444.4, 17.22, 0.996, 2.0), "A4 = 444.40 ± 0.51 Hz, 17.2 cents above 440 Hz (confidence 100 %)"},
        {tuned(440.01, 0.04, 0.5), "A4 = 440.01 ± 0.13 Hz, 0.0 cents from 440 Hz (confidence 50 %)"},
        {tuned(439.99, -0.04, 0.5), "A4 = 439.99 ± 0.13 Hz, 0.0 cents from 440 Hz (confidence 50 %)"},
        {tuned(424.0, -64.13, 0.755, 0.0), "A4 = 424.00 ± 0.00 Hz, 64.1 cents below 440 Hz (confidence 76 %)"},
        {unreliable(false), "No steady pitch was found in this audio"},
        {unreliable(true), "No signal: the audio is silent"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tuningSentence(c.tuning, "."), c.sentence);
}

TEST(TuningChangeSentence, SaysFromWhatToWhatAndWhen)
{
    TuningEstimate tuning = tuned(431.9, -33.0, 0.9);
    // With no change the sentence is empty. Frequencies keep one decimal, and times are minutes
    // and rounded seconds: 31.4 s → 0:31, and 725.6 s = 12 min 5.6 s → 12:06.
    EXPECT_EQ(tuningChangeSentence(tuning, "."), "");
    tuning.change = TuningChange{440.31, 431.94, 31.4};
    EXPECT_EQ(tuningChangeSentence(tuning, "."), "Tuning changes from 440.3 to 431.9 Hz at 0:31");
    tuning.change->atSeconds = 725.6;
    EXPECT_EQ(tuningChangeSentence(tuning, ","), "Tuning changes from 440,3 to 431,9 Hz at 12:06");
}

TEST(BadgeToolTip, AddsTheChangeAndTheReferenceFoundOnLinesOfTheirOwn)
{
    // The reference keeps four decimals (433.3005676 → 433.3006), drops a zero fraction (440 →
    // "440") and follows the separator too.
    EXPECT_EQ(badgeToolTip(tuned(432.07, -31.52, 0.83), 433.3005676f, "."),
              "A4 = 432.07 ± 0.12 Hz, 31.5 cents below 440 Hz (confidence 83 %)\n"
              "Reference found: 433.3006 Hz");
    EXPECT_EQ(badgeToolTip(unreliable(false), 440.0f, "."),
              "No steady pitch was found in this audio\nReference found: 440 Hz");
    EXPECT_EQ(badgeToolTip(tuned(432.07, -31.52, 0.83), 433.3005676f, ","),
              "A4 = 432,07 ± 0,12 Hz, 31,5 cents below 440 Hz (confidence 83 %)\n"
              "Reference found: 433,3006 Hz");
    TuningEstimate changing = tuned(431.94, -32.0, 0.9);
    changing.change = TuningChange{440.31, 431.94, 31.0};
    EXPECT_EQ(badgeToolTip(changing, 433.3005676f, "."),
              "A4 = 431.94 ± 0.12 Hz, 32.0 cents below 440 Hz (confidence 90 %)\n"
              "Tuning changes from 440.3 to 431.9 Hz at 0:31\n"
              "Reference found: 433.3006 Hz");
    // Silence has no reference worth telling.
    EXPECT_EQ(badgeToolTip(unreliable(true), 444.5013f, "."), "No signal: the audio is silent");
}

} // namespace
} // namespace selvane

// Through the file path, the tuning estimate hears the transforms halfway
// between the summed ones too, so that it does not depend on where the
// transforms cut the audio: a piece started a fraction of a transform later
// reads the same. Fed only the summed transforms, the estimate moves by five
// times as much (about a quarter of a cent on these pieces). The halfway
// transforms are of quarter-rate audio; on their own they read the tuning
// the full-rate ones read.

#include "AnalysisTestSupport.h"
#include "MusicSignals.h"
#include "TestAudio.h"

#include "MeasurementFigures.h"
#include "QuarterRate.h"
#include "SpectrumTransform.h"
#include "TuningEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;

TEST(OverlappingTransforms, WhereTheTransformsCutTheAudioDoesNotMoveTheEstimate)
{
    constexpr int kEighthOfATransform = kTransformSamples / 8; // samples
    ta::TempFolder folder;
    for (const auto &[name, samples] :
         {std::pair{"piano", selvane::testing::pianoPiece(440.0, 12.0)},
          std::pair{"vibrato", selvane::testing::vibratoMelody(440.0, 12.0)}}) {
        SCOPED_TRACE(name);
        ta::writeWav(folder / "piece.wav", samples, static_cast<int>(kRecordRate), 1);
        double lowest = 1e9, highest = -1e9;
        for (int eighths = 0; eighths < 8; ++eighths) {
            AnalysisOptions options;
            // A hair more than the whole samples, so that none is lost to rounding.
            options.offsetSeconds = eighths * kEighthOfATransform / double{kRecordRate} + 1e-9;
            const AnalysisOutcome outcome = testing::analyse(folder / "piece.wav", options);
            ASSERT_TRUE(std::holds_alternative<Analysis>(outcome));
            const TuningEstimate &tuning = std::get<Analysis>(outcome).tuning;
            ASSERT_TRUE(tuning.reliable);
            lowest = std::min(lowest, tuning.cents);
            highest = std::max(highest, tuning.cents);
        }
        EXPECT_NEAR(lowest, 0.0, 1.5);
        // 0.02 to 0.05 cent as fed; 0.23 to 0.27 cent from the summed transforms alone.
        EXPECT_LT(highest - lowest, 0.12) << "cents between the starts";
    }
}

// The estimate of transforms half a transform apart, all of the full-rate
// audio or all of the quarter-rate audio.
TuningEstimate estimateOfTransforms(const std::vector<int16_t> &samples, bool quarterRate)
{
    SpectrumTransform transform;
    TuningEstimator estimator;
    SpectrumCells cells{};
    const size_t margin = static_cast<size_t>(QuarterRate::kMargin);
    for (size_t start = margin; start + kTransformSamples + margin <= samples.size();
         start += kTransformSamples / 2) {
        const double seconds = static_cast<double>(start) / kRecordRate;
        if (quarterRate) {
            transform.computeQuarterRate(samples.data() + start, cells.data());
            estimator.addFrame(cells, kRecordRate, seconds, kQuarterRateCells);
        } else {
            transform.compute(samples.data() + start, cells.data());
            estimator.addFrame(cells, kRecordRate, seconds);
        }
    }
    return estimator.estimate();
}

TEST(OverlappingTransforms, QuarterRateTransformsReadTheTuningFullRateOnesRead)
{
    for (const double a4 : {427.0, 437.5, 446.0}) {
        for (const auto &[name, samples] :
             {std::pair{"piano", selvane::testing::pianoPiece(a4, 12.0)},
              std::pair{"vibrato", selvane::testing::vibratoMelody(a4, 12.0)},
              std::pair{"chords", selvane::testing::chordPiece(a4, 12.0)}}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(a4));
            const TuningEstimate full = estimateOfTransforms(samples, false);
            const TuningEstimate quarter = estimateOfTransforms(samples, true);
            ASSERT_TRUE(full.reliable && quarter.reliable);
            EXPECT_NEAR(quarter.cents, full.cents, 0.05) << "cents"; // 0.02 to 0.04 on the piano
            EXPECT_NEAR(quarter.confidence, full.confidence, 0.02);
        }
    }
}

} // namespace
} // namespace selvane::analysis

// Feeds arbitrary bytes to the decode-and-analyse entry point. Besides the
// sanitizers' findings, a result that breaks the analysis's promises aborts.

#include "FileAnalysis.h"

#include <cmath>
#include <cstdlib>

using namespace selvane::analysis;

namespace {

// A confidence of 0..1; a reliable estimate lies one semitone from 424 Hz.
bool plausible(const selvane::TuningEstimate &tuning)
{
    const bool inRange = tuning.a4Hz >= 424.0 && tuning.a4Hz < 424.0 * std::exp2(1.0 / 12.0);
    return tuning.confidence >= 0.0 && tuning.confidence <= 1.0 &&
           (!tuning.reliable || (inRange && std::isfinite(tuning.cents)));
}

// The sweep runs from 424 Hz to below 448 Hz; 440 Hz means nothing scored.
bool plausible(const Analysis &result)
{
    const bool referenceInSweep = result.reference >= 424.0f && result.reference < 448.0f;
    return result.transforms >= 1 && std::isfinite(result.secondsAnalysed) &&
           result.secondsAnalysed > 0.0 && (referenceInSweep || result.reference == 440.0f) &&
           (!result.zeroPadded || result.transforms == 1) && plausible(result.tuning);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static selvane::SpectrumTransform transform;
    MemoryByteSource bytes({data, size});
    AnalysisOptions options;
    // A few bytes can describe hours of silence; a few seconds cover every
    // path of the analysis and keep each input quick.
    options.captureSeconds = 1.0f;
    const AnalysisOutcome outcome = analyseBytes(bytes, "", options, transform);
    if (const auto *result = std::get_if<Analysis>(&outcome); result && !plausible(*result))
        std::abort();
    return 0;
}

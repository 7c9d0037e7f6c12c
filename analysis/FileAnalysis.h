#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AnalysisProgress.h"
#include "AudioBytes.h"
#include "ByteSource.h"

#include "SpectrumTransform.h"

#include <filesystem>
#include <string>

namespace selvane::analysis {

// Hz per cell of the summed spectrum in the search, as the live path computes it.
constexpr float kAnalysisBinWidth = static_cast<float>(double{kRecordRate} / kBinWidthDivisor);

// Decodes the input, sums the spectra of its audio as the measurement tick
// does and runs the reference search on the sum: the live measurement's
// analysis on a file. Never throws; every failure comes back as a value.
// `transform` is used on the calling thread only; `report`, when given,
// hears how far decoding has come and may cancel.
[[nodiscard]]
AnalysisOutcome analyseBytes(ByteSource &bytes, const std::string &nameHint,
                             const AnalysisOptions &options, SpectrumTransform &transform,
                             const ProgressReport &report = {});

// The same for a file on disk, opened read-only.
[[nodiscard]]
AnalysisOutcome analyseFile(const std::filesystem::path &path, const AnalysisOptions &options,
                            SpectrumTransform &transform, const ProgressReport &report = {});

} // namespace selvane::analysis

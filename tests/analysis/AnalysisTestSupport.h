#pragma once

// Helpers shared by the file analysis's tests.

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace selvane::analysis::testing {

// analyseFile with a transform of its own.
AnalysisOutcome analyse(const std::filesystem::path &path, const AnalysisOptions &options = {});

// The samples the analysis sees for a file: decoded, mixed down, resampled
// and quantised, all of them.
std::vector<int16_t> decodedSamples(const std::filesystem::path &path);

// The reference the search gives for 44,100 Hz mono samples, summing the
// spectra of their consecutive whole transforms (one zero-padded transform
// when there is less): the expected result, worked out without decoding.
float referenceOfSamples(const std::vector<int16_t> &samples);

// The text labelFreq shows for the outcome's reference; "failed: ..." for a failure.
std::string referenceTextOf(const AnalysisOutcome &outcome);

} // namespace selvane::analysis::testing

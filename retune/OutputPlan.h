#pragma once

#include "RetuneFailure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::retune {

// "432", "435.5": the target as output names carry it.
std::string targetLabel(double toHz);

// "<stem>.<target>.<ext>" beside the input: song.flac -> song.432.flac.
std::filesystem::path defaultOutput(const std::filesystem::path &input, double toHz);

struct OutputChoice {
    std::optional<std::filesystem::path> outputFile;   // -o: for a single input
    std::optional<std::filesystem::path> outputFolder; // --out-dir: the inputs' tree mirrored
    double toHz = 432.0;
};

struct PlannedFile {
    std::filesystem::path input;
    std::filesystem::path output;
    std::optional<RetuneFailure> failure; // known before any work
};

// The inputs the arguments name (folders searched as selvane-analyze
// searches them) and where each one's output goes: beside it by default, or
// under the output folder with the tree below each named folder mirrored and
// the names kept. Outputs that would land on an input or on another input's
// output fail here. In a searched folder, a file that is another input's
// default output (a previous run's) is not taken as an input.
std::vector<PlannedFile> planOutputs(const std::vector<std::filesystem::path> &arguments,
                                     const OutputChoice &choice);

} // namespace selvane::retune

#pragma once

#include "MeasurementFigures.h"
#include "RetuneFailure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvane::retune {

// "432", "435.5": the target as output names carry it.
[[nodiscard]] std::string targetLabel(double toHz);

// "<stem>.<target>.<ext>" beside the input: song.flac -> song.432.flac.
[[nodiscard]] std::filesystem::path defaultOutput(const std::filesystem::path &input, double toHz);

struct OutputChoice {
    std::optional<std::filesystem::path> outputFile;   // -o: for a single input
    std::optional<std::filesystem::path> outputFolder; // --out-dir: the inputs' tree mirrored
    double toHz = kTargetA4;
};

struct PlannedFile {
    std::filesystem::path input;
    std::filesystem::path output;
    std::optional<RetuneFailure> failure; // known before any work
};

// Why a file found in a searched folder is not taken as an input: it is
// what a previous run wrote.
enum class LeftOutReason {
    InsideTheOutputFolder,
    AnEarlierOutput, // another input's default output
    TaggedAsRetuned, // carries the retune note
};

// The reason as the outputs name it: "inside the output folder", "an
// earlier output", "tagged as retuned".
[[nodiscard]] std::string_view reasonKeyword(LeftOutReason reason);

struct LeftOutFile {
    std::filesystem::path input;
    LeftOutReason reason;
};

struct OutputPlan {
    std::vector<PlannedFile> files;
    std::vector<LeftOutFile> leftOut;
};

// The inputs the arguments name (folders searched as selvane-analyze
// searches them) and where each one's output goes: beside it by default, or
// under the output folder with the tree below each named folder mirrored and
// the names kept. Outputs that would land on an input or on another input's
// output fail here. Files found in a searched folder are left out when they
// are what a previous run wrote: files inside an output folder that lies in
// the searched one, another input's default output, and files carrying the
// retune note. A file named on its own is always taken.
[[nodiscard]] OutputPlan planOutputs(const std::vector<std::filesystem::path> &arguments,
                                     const OutputChoice &choice);

} // namespace selvane::retune

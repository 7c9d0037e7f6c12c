#pragma once

#include "CommandLine.h"
#include "InputIdentity.h"
#include "PlotFolder.h"
#include "ResultWriter.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

namespace selvane::cli {

// Why the outputs cannot be made: the message, and the status to exit with.
struct OutputsRefused {
    std::string message;
    int status;
};

// The files selvane-analyze writes besides its standard output: the
// pictures (--plot) and the timeline (--timeline-csv). Settled before any
// input is read, so that a file the run would write over one of its inputs
// (by name, through a link, as another name of it) or a timeline over a
// file that holds no earlier timeline is refused, and a place that cannot
// be written fails at once. The timeline is kept until the end
// and then written whole under a temporary name, so that it never shows
// half-written and a run that fails or is stopped leaves nothing.
class AnalysisOutputs {
public:
    // `inputs` must outlive the outputs.
    static std::variant<std::unique_ptr<AnalysisOutputs>, OutputsRefused>
    open(const ProgramOptions &options, const analysis::InputSet &inputs);

    // One file's picture and timeline rows; the error when the picture
    // could not be written.
    std::optional<std::string> add(const std::filesystem::path &input,
                                   const analysis::AnalysisOutcome &outcome);

    // Writes the timeline; the error when it could not be written.
    std::optional<std::string> finish();

private:
    AnalysisOutputs() = default;

    std::unique_ptr<PlotFolder> plots_;
    std::optional<std::filesystem::path> timelinePath_;
    std::ostringstream timeline_;
    std::unique_ptr<ResultWriter> timelineWriter_;
};

// "<output> is one of the inputs" for the output that would overwrite one
// of `inputs`, else nothing.
std::optional<std::string> outputOnAnInput(const std::filesystem::path &output,
                                           const analysis::InputSet &inputs);

} // namespace selvane::cli

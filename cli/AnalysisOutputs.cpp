/*
 * Decides, before any input is read, which outputs a run may write, and then collects them. open
 * refuses a timeline or plot folder that lands on an input, a timeline over a file that holds no
 * earlier timeline, or a place that cannot be written, each with its own exit status. add passes
 * each outcome to the timeline writer, which fills an in-memory stream, and to the plot folder.
 * finish writes that stream out in one piece. open comes first, then add once per file, then
 * finish last.
 */
#include "AnalysisOutputs.h"

#include "OutcomeText.h"
#include "TimelineOutput.h"
#include "WholeFile.h"

#include <fstream>
#include <string_view>

namespace selvane::cli {

namespace fs = std::filesystem;

std::optional<std::string> outputOnAnInput(const fs::path &output, const analysis::InputSet &inputs)
{
    // A match may be spelled differently from `output`, for example through a link; then the
    // input's own name follows in parentheses, as in "t.csv is one of the inputs (music/t.csv)".
    const fs::path *input = inputs.inputAt(output);
    if (!input)
        return std::nullopt;
    std::string message = analysis::printablePath(output) + " is one of the inputs";
    if (*input != output)
        message += " (" + analysis::printablePath(*input) + ")";
    return message + "; nothing was analysed";
}

namespace {

// A timeline replaces only an earlier timeline or an empty file: with the
// file forgotten, `--timeline-csv music/*.wav` names the first song. (A
// link under its name is replaced, what it points to left alone.)
std::optional<std::string> overAnotherFile(const fs::path &timeline)
{
    std::error_code error;
    // A missing path, a link, anything that is not a regular file, or an empty file may be
    // replaced; errors land in `error` rather than being thrown.
    if (!fs::is_regular_file(fs::symlink_status(timeline, error)) || fs::file_size(timeline, error) == 0)
        return std::nullopt;
    std::string start(kTimelineCsvHeader.size(), '\0');
    std::ifstream in(timeline, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the header reads short; trimming to gcount makes it differ from the
    // header, so it is refused.
    start.resize(static_cast<size_t>(in.gcount()));
    if (start == kTimelineCsvHeader)
        return std::nullopt;
    return analysis::printablePath(timeline) +
           " exists and is not a timeline (only an earlier timeline is replaced); nothing was analysed";
}

} // namespace

std::variant<std::unique_ptr<AnalysisOutputs>, OutputsRefused>
AnalysisOutputs::open(const ProgramOptions &options, const analysis::InputSet &inputs)
{
    std::unique_ptr<AnalysisOutputs> outputs(new AnalysisOutputs);
    // The two clashes are checked before writability, so each is reported with the wrong-arguments
    // status and not as a failed run.
    if (options.timelineCsv) {
        if (auto clash = outputOnAnInput(*options.timelineCsv, inputs))
            return OutputsRefused{*clash, kExitWrongArguments};
        if (auto other = overAnotherFile(*options.timelineCsv))
            return OutputsRefused{*other, kExitWrongArguments};
        if (auto refused = refuseUnwritable(*options.timelineCsv))
            return OutputsRefused{*refused, kExitSomeFailed};
        outputs->timelinePath_ = options.timelineCsv;
        outputs->timelineWriter_ = makeTimelineCsvWriter(outputs->timeline_);
    }
    if (options.plotFolder) {
        if (auto clash = outputOnAnInput(*options.plotFolder, inputs))
            return OutputsRefused{*clash, kExitWrongArguments};
        auto opened = PlotFolder::open(*options.plotFolder, options.plotFormat, inputs);
        if (const auto *error = std::get_if<std::string>(&opened))
            return OutputsRefused{*error, kExitSomeFailed};
        outputs->plots_ = std::move(std::get<std::unique_ptr<PlotFolder>>(opened));
    }
    return outputs;
}

std::optional<std::string> AnalysisOutputs::add(const fs::path &input,
                                                const analysis::AnalysisOutcome &outcome)
{
    if (timelineWriter_)
        timelineWriter_->write(input, outcome);
    // Failed outcomes still reach the timeline writer, but only a successful analysis gets a
    // picture, and only the picture's error is returned.
    const auto *result = std::get_if<analysis::Analysis>(&outcome);
    if (plots_ && result)
        return plots_->write(input, *result);
    return std::nullopt;
}

std::optional<std::string> AnalysisOutputs::finish()
{
    // Without --timeline-csv there is nothing to write, and finish succeeds.
    if (!timelinePath_)
        return std::nullopt;
    return writeWholeFile(*timelinePath_, timeline_.str());
}

} // namespace selvane::cli

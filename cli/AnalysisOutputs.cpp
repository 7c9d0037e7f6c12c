#include "AnalysisOutputs.h"

#include "OutcomeText.h"
#include "TimelineOutput.h"
#include "WholeFile.h"

namespace selvane::cli {

namespace fs = std::filesystem;

std::optional<std::string> outputOnAnInput(const fs::path &output, const analysis::InputSet &inputs)
{
    const fs::path *input = inputs.inputAt(output);
    if (!input)
        return std::nullopt;
    std::string message = analysis::printablePath(output) + " is one of the inputs";
    if (*input != output)
        message += " (" + analysis::printablePath(*input) + ")";
    return message + "; nothing was analysed";
}

std::variant<std::unique_ptr<AnalysisOutputs>, OutputsRefused>
AnalysisOutputs::open(const ProgramOptions &options, const analysis::InputSet &inputs)
{
    std::unique_ptr<AnalysisOutputs> outputs(new AnalysisOutputs);
    if (options.timelineCsv) {
        if (auto clash = outputOnAnInput(*options.timelineCsv, inputs))
            return OutputsRefused{*clash, kExitWrongArguments};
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
    const auto *result = std::get_if<analysis::Analysis>(&outcome);
    if (plots_ && result)
        return plots_->write(input, *result);
    return std::nullopt;
}

std::optional<std::string> AnalysisOutputs::finish()
{
    if (!timelinePath_)
        return std::nullopt;
    return writeWholeFile(*timelinePath_, timeline_.str());
}

} // namespace selvane::cli

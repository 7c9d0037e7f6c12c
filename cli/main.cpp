// selvane-analyze: the live measurement's 432 Hz analysis for audio files.

#include "BatchAnalysis.h"
#include "CommandLine.h"
#include "FileList.h"
#include "OutcomeText.h"
#include "ProgressBar.h"
#include "ResultWriter.h"

#include <iostream>
#include <unistd.h>

using namespace selvane;

namespace {

std::unique_ptr<cli::ResultWriter> makeWriter(cli::OutputFormat format)
{
    switch (format) {
    case cli::OutputFormat::Json: return cli::makeJsonWriter(std::cout);
    case cli::OutputFormat::Csv: return cli::makeCsvWriter(std::cout);
    case cli::OutputFormat::Text: break;
    }
    return cli::makeTextWriter(std::cout);
}

std::string progressLabel(const std::vector<analysis::InputFile> &inputs,
                          const analysis::BatchProgress &batch)
{
    return cli::batchLabel(batch.finished, inputs.size(),
                           batch.current < inputs.size() ? inputs[batch.current].path : "");
}

} // namespace

int main(int argc, char **argv)
{
    auto parsed = cli::parseCommandLine(argc, argv);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    cli::ProgramOptions &options = std::get<cli::ProgramOptions>(parsed);
    if (options.filesFrom) {
        std::string error;
        auto listed = cli::readFileList(*options.filesFrom, options.nulSeparated, &error);
        if (!error.empty()) {
            std::cerr << "selvane-analyze: " << error << '\n';
            return cli::kExitWrongArguments;
        }
        options.paths.insert(options.paths.end(), listed.begin(), listed.end());
    }

    const std::vector<analysis::InputFile> inputs = analysis::collectInputs(options.paths);
    const auto writer = makeWriter(options.format);
    bool anyFailed = false;
    {
        cli::ProgressBar progress(std::cerr, STDERR_FILENO,
                                  !options.quiet && !inputs.empty() &&
                                      cli::ProgressBar::suitsTerminal(STDERR_FILENO));
        progress.update(0.0, progressLabel(inputs, {}));
        analysis::BatchCallbacks callbacks;
        callbacks.deliver = [&](size_t index, const analysis::AnalysisOutcome &outcome) {
            progress.hide();
            writer->write(inputs[index].path, outcome);
            std::cout.flush();
            if (const auto *failure = std::get_if<analysis::Failure>(&outcome)) {
                anyFailed = true;
                std::cerr << "selvane-analyze: " << analysis::failureLine(inputs[index].path, *failure)
                          << '\n';
            }
            progress.show();
        };
        callbacks.progress = [&](const analysis::BatchProgress &batch) {
            progress.update(batch.fraction, progressLabel(inputs, batch));
        };
        analysis::analyseBatch(inputs, options.analysis, options.jobs, callbacks);
    }

    if (!std::cout.flush()) {
        std::cerr << "selvane-analyze: writing the results failed\n";
        return cli::kExitSomeFailed;
    }
    return anyFailed ? cli::kExitSomeFailed : cli::kExitAllDone;
}

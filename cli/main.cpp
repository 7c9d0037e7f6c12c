// selvane-analyze: the live measurement's 432 Hz analysis for audio files.

#include "BatchAnalysis.h"
#include "BatchSummary.h"
#include "CommandLine.h"
#include "FileList.h"
#include "OutcomeText.h"
#include "PlotFolder.h"
#include "ProgressBar.h"
#include "ResultWriter.h"
#include "TimelineOutput.h"

#include <fstream>
#include <iostream>
#include <unistd.h>

using namespace selvane;

namespace {

std::unique_ptr<cli::ResultWriter> makeWriter(cli::OutputFormat format, bool timeline)
{
    switch (format) {
    case cli::OutputFormat::Json: return cli::makeJsonWriter(std::cout, timeline);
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

    // Where pictures and the timeline go is settled before any file is
    // analysed, so that a folder or file that cannot be written fails fast.
    std::unique_ptr<cli::PlotFolder> plots;
    if (options.plotFolder) {
        auto opened = cli::PlotFolder::open(*options.plotFolder, options.plotFormat);
        if (const auto *error = std::get_if<std::string>(&opened)) {
            std::cerr << "selvane-analyze: " << *error << '\n';
            return cli::kExitSomeFailed;
        }
        plots = std::move(std::get<std::unique_ptr<cli::PlotFolder>>(opened));
    }
    std::ofstream timelineFile;
    std::unique_ptr<cli::ResultWriter> timelineWriter;
    if (options.timelineCsv) {
        timelineFile.open(*options.timelineCsv, std::ios::binary | std::ios::trunc);
        if (!timelineFile) {
            std::cerr << "selvane-analyze: cannot write " << analysis::printablePath(*options.timelineCsv)
                      << '\n';
            return cli::kExitSomeFailed;
        }
        timelineWriter = cli::makeTimelineCsvWriter(timelineFile);
    }

    const std::vector<analysis::InputFile> inputs = analysis::collectInputs(options.paths);
    const auto writer = makeWriter(options.format, options.timeline);
    bool anyFailed = false;
    cli::BatchSummary summary;
    const bool atTerminal = !options.quiet && cli::ProgressBar::suitsTerminal(STDERR_FILENO);
    {
        cli::ProgressBar progress(std::cerr, STDERR_FILENO, atTerminal && !inputs.empty());
        progress.update(0.0, progressLabel(inputs, {}));
        analysis::BatchCallbacks callbacks;
        callbacks.deliver = [&](size_t index, const analysis::AnalysisOutcome &outcome) {
            progress.hide();
            writer->write(inputs[index].path, outcome);
            std::cout.flush();
            if (timelineWriter)
                timelineWriter->write(inputs[index].path, outcome);
            summary.add(outcome);
            if (const auto *failure = std::get_if<analysis::Failure>(&outcome)) {
                anyFailed = true;
                std::cerr << "selvane-analyze: " << analysis::failureLine(inputs[index].path, *failure)
                          << '\n';
            } else if (plots) {
                if (auto error = plots->write(inputs[index].path, std::get<analysis::Analysis>(outcome))) {
                    anyFailed = true;
                    std::cerr << "selvane-analyze: " << *error << '\n';
                }
            }
            progress.show();
        };
        callbacks.progress = [&](const analysis::BatchProgress &batch) {
            progress.update(batch.fraction, progressLabel(inputs, batch));
        };
        analysis::analyseBatch(inputs, options.analysis, options.jobs, callbacks);
    }
    // A batch read at a terminal ends with what it found, below the results.
    if (atTerminal && inputs.size() > 1)
        std::cerr << "selvane-analyze: " << summary.line() << '\n';

    if (!std::cout.flush()) {
        std::cerr << "selvane-analyze: writing the results failed\n";
        return cli::kExitSomeFailed;
    }
    if (timelineWriter && !timelineFile.flush()) {
        std::cerr << "selvane-analyze: writing " << analysis::printablePath(*options.timelineCsv)
                  << " failed\n";
        return cli::kExitSomeFailed;
    }
    return anyFailed ? cli::kExitSomeFailed : cli::kExitAllDone;
}

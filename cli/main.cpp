// selvane-analyze: the live measurement's 432 Hz analysis for audio files.

#include "AnalysisOutputs.h"
#include "BatchAnalysis.h"
#include "BatchSummary.h"
#include "ByteSource.h"
#include "CommandLine.h"
#include "FileList.h"
#include "OutcomeText.h"
#include "ProgressBar.h"
#include "ResultWriter.h"

#include <algorithm>
#include <iostream>
#include <unistd.h>

using namespace selvane;

namespace {

// Text, and any value not matched in the switch, gets the text writer.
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
    // Paths from the list follow those on the command line. A list that cannot be read ends the
    // run with the wrong-arguments status.
    if (options.filesFrom) {
        std::string error;
        auto listed = cli::readFileList(*options.filesFrom, options.nulSeparated, &error);
        if (!error.empty()) {
            std::cerr << "selvane-analyze: " << error << '\n';
            return cli::kExitWrongArguments;
        }
        options.paths.insert(options.paths.end(), listed.begin(), listed.end());
    }

    // Standard input holds one stream: one input, or the list of paths.
    const auto readsStandardInput = static_cast<size_t>(
        std::count_if(options.paths.begin(), options.paths.end(), analysis::isStandardInput) +
        (options.filesFrom && analysis::isStandardInput(*options.filesFrom) ? 1 : 0));
    // For example "-" given twice, or "-" given as a path while the list is also read from
    // standard input.
    if (readsStandardInput > 1) {
        std::cerr << "selvane-analyze: standard input is named more than once; it holds one "
                     "stream\n";
        return cli::kExitWrongArguments;
    }

    const std::vector<analysis::InputFile> inputs = analysis::collectInputs(options.paths);
    // What the run reads, so that nothing it writes lands on it; the list
    // of paths is one of its inputs too.
    analysis::InputSet read;
    for (const analysis::InputFile &input : inputs)
        read.add(input.path);
    if (options.filesFrom && !analysis::isStandardInput(*options.filesFrom))
        read.add(*options.filesFrom);
    // Checked before any output is opened, so the refusal leaves nothing behind.
    if (const auto *input = read.inputAtDescriptor(STDOUT_FILENO)) {
        std::cerr << "selvane-analyze: standard output is " << analysis::printablePath(*input)
                  << ", one of the inputs; nothing was analysed\n";
        return cli::kExitWrongArguments;
    }
    auto opened = cli::AnalysisOutputs::open(options, read);
    if (const auto *refused = std::get_if<cli::OutputsRefused>(&opened)) {
        std::cerr << "selvane-analyze: " << refused->message << '\n';
        return refused->status;
    }
    cli::AnalysisOutputs &outputs = *std::get<std::unique_ptr<cli::AnalysisOutputs>>(opened);

    const auto writer = makeWriter(options.format, options.timeline);
    bool anyFailed = false;
    cli::BatchSummary summary;
    // Decided once, for both the progress bar and the closing summary.
    const bool atTerminal = !options.quiet && cli::ProgressBar::suitsTerminal(STDERR_FILENO);
    {
        // The block ends the bar's lifetime before the summary line is written.
        cli::ProgressBar progress(std::cerr, STDERR_FILENO, atTerminal && !inputs.empty());
        progress.update(0.0, progressLabel(inputs, {}));
        analysis::BatchCallbacks callbacks;
        callbacks.deliver = [&](size_t index, const analysis::AnalysisOutcome &outcome) {
            // The bar is hidden while the result and its messages are written, so they do not mix,
            // and shown again afterwards.
            progress.hide();
            writer->write(inputs[index].path, outcome);
            // Flushed per file, so each result appears as soon as it is delivered.
            std::cout.flush();
            summary.add(outcome);
            if (const auto *failure = std::get_if<analysis::Failure>(&outcome)) {
                anyFailed = true;
                std::cerr << "selvane-analyze: " << analysis::failureLine(inputs[index].path, *failure)
                          << '\n';
            }
            if (const auto *result = std::get_if<analysis::Analysis>(&outcome); result && !options.quiet)
                for (const std::string &note : result->notes)
                    std::cerr << "selvane-analyze: " << analysis::printablePath(inputs[index].path)
                              << ": note: " << note << '\n';
            // A failure here marks the run as failed but does not stop it.
            if (auto error = outputs.add(inputs[index].path, outcome)) {
                anyFailed = true;
                std::cerr << "selvane-analyze: " << *error << '\n';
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

    // Any write to standard output that failed during the run leaves the stream failed, which this
    // flush reports.
    if (!std::cout.flush()) {
        std::cerr << "selvane-analyze: writing the results failed\n";
        return cli::kExitSomeFailed;
    }
    if (auto error = outputs.finish()) {
        std::cerr << "selvane-analyze: " << *error << '\n';
        return cli::kExitSomeFailed;
    }
    // Any failure, in analysis or in writing an output, makes the exit status the failed one.
    return anyFailed ? cli::kExitSomeFailed : cli::kExitAllDone;
}

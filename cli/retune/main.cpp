// selvane-retune: brings music from its measured tuning to A = 432 Hz.

#include "ByteSource.h"
#include "ExitStatus.h"
#include "InputCopy.h"
#include "OrderedBatch.h"
#include "ProgressBar.h"
#include "RetuneCommandLine.h"
#include "RetuneReport.h"
#include "StopSignals.h"

#include "OutputPlan.h"
#include "RetuneJob.h"
#include "UnfinishedOutputs.h"

#include <iostream>
#include <memory>
#include <unistd.h> // STDERR_FILENO

using namespace selvane;

namespace {

// Interrupted outcomes are told apart because delivery gives them no result line or failure line.
bool interrupted(const retune::RetuneOutcome &outcome)
{
    const auto *failure = std::get_if<retune::RetuneFailure>(&outcome);
    return failure && failure->reason == retune::RetuneFailureReason::Interrupted;
}

// request.stop points at cli::stopRequested, the same flag that main tests after the run.
retune::RetuneRequest requestFor(const retune::PlannedFile &file, const cli::RetuneOptions &options)
{
    retune::RetuneRequest request;
    request.input = file.input;
    request.output = file.output;
    request.toHz = options.output.toHz;
    request.fromHz = options.fromHz;
    request.method = options.method;
    request.force = options.force;
    request.dryRun = options.dryRun;
    request.stop = &cli::stopRequested;
    return request;
}

} // namespace

int main(int argc, char **argv)
{
    auto parsed = cli::parseRetuneCommandLine(argc, argv);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    cli::RetuneOptions &options = std::get<cli::RetuneOptions>(parsed);

    // Standard input is read whole into a file of its own first: a
    // retuning reads its input twice. Its lines name it "-" still.
    std::unique_ptr<cli::InputCopy> standardInput;
    // The parse allows at most one "-", so at most one copy is made; its path replaces "-" so that
    // planning and retuning open the copy by name.
    for (std::filesystem::path &path : options.paths) {
        if (!analysis::isStandardInput(path))
            continue;
        auto copied = cli::InputCopy::ofStandardInput();
        if (const auto *error = std::get_if<std::string>(&copied)) {
            std::cerr << "selvane-retune: " << *error << '\n';
            // A failed copy is reported as a failed file, not as a usage error.
            return cli::kExitSomeFailed;
        }
        standardInput = std::move(std::get<std::unique_ptr<cli::InputCopy>>(copied));
        path = standardInput->path();
    }

    retune::OutputPlan planned = retune::planOutputs(options.paths, options.output);
    std::vector<retune::PlannedFile> &plan = planned.files;
    // Even a single path given with -o can expand into many planned files when it is a folder.
    if (options.output.outputFile && plan.size() != 1) {
        std::cerr << "selvane-retune: -o names the output of one file, but " << plan.size()
                  << " files were given; --out-dir takes many\n";
        return cli::kExitWrongArguments;
    }
    std::vector<retune::RetuneRequest> requests;
    // Each request is built before the input is renamed back to "-", so the retuning reads the
    // /proc path while the report lines show "-".
    for (retune::PlannedFile &file : plan) {
        requests.push_back(requestFor(file, options));
        if (standardInput && file.input == standardInput->path())
            file.input = "-";
    }

    // With --json, each left-out file becomes its own line on standard output; otherwise one
    // summary note goes to standard error, unless --quiet is given.
    if (options.json)
        for (const retune::LeftOutFile &file : planned.leftOut)
            std::cout << cli::leftOutJson(file) << '\n';
    else if (!options.quiet && !planned.leftOut.empty())
        std::cerr << "selvane-retune: " << cli::leftOutNote(planned.leftOut) << '\n';

    // A stop ends the files in work, leaving nothing behind; so does a
    // second one, which ends the program at once.
    cli::catchStopSignals(retune::removeUnfinishedOutputs);
    bool anyFailed = false;
    {
        // The bar is drawn only when --quiet is not given, there is work to do, and standard error
        // suits a bar.
        cli::ProgressBar progress(std::cerr, STDERR_FILENO,
                                  !options.quiet && !plan.empty() &&
                                      cli::ProgressBar::suitsTerminal(STDERR_FILENO));
        // When batch.current is past the end of the plan, the label carries an empty name.
        auto labelOf = [&](const analysis::BatchProgress &batch) {
            return cli::batchLabel(batch.finished, plan.size(),
                                   batch.current < plan.size() ? plan[batch.current].input : "");
        };
        progress.update(0.0, labelOf({}));
        analysis::OrderedCallbacks<retune::RetuneOutcome> callbacks;
        callbacks.deliver = [&](size_t index, const retune::RetuneOutcome &outcome) {
            // An interrupted file counts as failed but prints nothing; the single message after
            // the run covers it.
            if (interrupted(outcome)) {
                anyFailed = true;
                return;
            }
            // The bar is hidden while lines are printed and redrawn afterwards, so text does not
            // land on top of it.
            progress.hide();
            const cli::RetuneLine line{plan[index].input, plan[index].output, requests[index],
                                       outcome};
            if (options.json)
                std::cout << cli::resultJson(line) << '\n';
            else if (!options.quiet && std::holds_alternative<retune::RetuneResult>(outcome))
                std::cout << cli::resultText(line) << '\n';
            // The flush pushes the result line out before the notes and errors that follow on
            // standard error.
            std::cout.flush();
            const auto *result = std::get_if<retune::RetuneResult>(&outcome);
            if (result && !options.quiet)
                for (const std::string &note : result->notes)
                    std::cerr << "selvane-retune: " << plan[index].input.string()
                              << ": note: " << note << '\n';
            if (const auto *failure = std::get_if<retune::RetuneFailure>(&outcome)) {
                anyFailed = true;
                std::cerr << "selvane-retune: " << cli::failureText(plan[index].input, *failure)
                          << '\n';
            }
            progress.show();
        };
        callbacks.progress = [&](const analysis::BatchProgress &batch) {
            progress.update(batch.fraction, labelOf(batch));
        };
        analysis::runInOrder<retune::RetuneOutcome>(
            plan.size(), options.jobs,
            [&] {
                // Each function the factory returns owns its own SpectrumTransform, captured by
                // move.
                return [&, transform = std::make_unique<SpectrumTransform>()](
                           size_t i, analysis::JobShare &share) {
                    // Files that planning already marked as failed are reported without being
                    // read.
                    if (plan[i].failure)
                        return retune::RetuneOutcome(*plan[i].failure);
                    // Working on a copy lets each call attach its own progress callback while
                    // requests[i] stays unchanged for the report.
                    retune::RetuneRequest request = requests[i];
                    request.progress = [&share](double done) { share.report(done); };
                    return retune::retuneFile(request, *transform);
                };
            },
            callbacks, {}, retune::RetuneOutcome(retune::interruptedFailure()));
    }

    // A stop takes precedence over failures: the exit is 130 even when some files failed.
    if (cli::stopRequested) {
        std::cerr << "selvane-retune: interrupted; the files not finished were not written\n";
        return cli::kExitInterrupted;
    }
    // A failed flush, such as one into a closed pipe, means results were lost, so the run counts
    // as failed.
    if (!std::cout.flush()) {
        std::cerr << "selvane-retune: writing the results failed\n";
        return cli::kExitSomeFailed;
    }
    return anyFailed ? cli::kExitSomeFailed : cli::kExitAllDone;
}

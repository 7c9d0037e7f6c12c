// selvane-retune: brings music from its measured tuning to A = 432 Hz.

#include "OrderedBatch.h"
#include "ProgressBar.h"
#include "RetuneCommandLine.h"
#include "RetuneReport.h"

#include "OutputPlan.h"
#include "RetuneJob.h"

#include <iostream>
#include <memory>
#include <unistd.h>

using namespace selvane;

namespace {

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
    return request;
}

} // namespace

int main(int argc, char **argv)
{
    auto parsed = cli::parseRetuneCommandLine(argc, argv);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const cli::RetuneOptions &options = std::get<cli::RetuneOptions>(parsed);

    const std::vector<retune::PlannedFile> plan = retune::planOutputs(options.paths, options.output);
    if (options.output.outputFile && plan.size() != 1) {
        std::cerr << "selvane-retune: -o names the output of one file, but " << plan.size()
                  << " files were given; --out-dir takes many\n";
        return cli::kRetuneWrongArguments;
    }
    std::vector<retune::RetuneRequest> requests;
    for (const retune::PlannedFile &file : plan)
        requests.push_back(requestFor(file, options));

    bool anyFailed = false;
    {
        cli::ProgressBar progress(std::cerr, plan.size(),
                                  !options.quiet && plan.size() > 1 && ::isatty(STDERR_FILENO));
        analysis::OrderedCallbacks<retune::RetuneOutcome> callbacks;
        callbacks.deliver = [&](size_t index, const retune::RetuneOutcome &outcome) {
            progress.hide();
            const cli::RetuneLine line{plan[index].input, plan[index].output, requests[index],
                                       outcome};
            if (options.json)
                std::cout << cli::resultJson(line) << '\n';
            else if (!options.quiet && std::holds_alternative<retune::RetuneResult>(outcome))
                std::cout << cli::resultText(line) << '\n';
            std::cout.flush();
            if (const auto *failure = std::get_if<retune::RetuneFailure>(&outcome)) {
                anyFailed = true;
                std::cerr << "selvane-retune: " << cli::failureText(plan[index].input, *failure)
                          << '\n';
            }
            progress.show();
        };
        callbacks.progress = [&](size_t finished) { progress.update(finished); };
        analysis::runInOrder<retune::RetuneOutcome>(
            plan.size(), options.jobs,
            [&] {
                return [&, transform = std::make_unique<SpectrumTransform>()](size_t i) {
                    if (plan[i].failure)
                        return retune::RetuneOutcome(*plan[i].failure);
                    return retune::retuneFile(requests[i], *transform);
                };
            },
            callbacks);
    }

    if (!std::cout.flush()) {
        std::cerr << "selvane-retune: writing the results failed\n";
        return cli::kRetuneSomeFailed;
    }
    return anyFailed ? cli::kRetuneSomeFailed : cli::kRetuneAllDone;
}

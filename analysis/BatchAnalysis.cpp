#include "BatchAnalysis.h"

#include "FileAnalysis.h"
#include "OrderedBatch.h"

#include <exception>
#include <memory>

namespace selvane::analysis {
namespace {

AnalysisOutcome analyseInput(const InputFile &input, const AnalysisOptions &options,
                             SpectrumTransform &transform)
{
    if (input.failure)
        return *input.failure;
    try {
        return analyseFile(input.path, options, transform);
    } catch (const std::exception &error) {
        return Failure{FailureReason::AnalysisFailed, error.what()};
    }
}

} // namespace

void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks)
{
    runInOrder<AnalysisOutcome>(
        inputs.size(), jobs,
        [&] {
            return [&, transform = std::make_unique<SpectrumTransform>()](size_t i) {
                return analyseInput(inputs[i], options, *transform);
            };
        },
        callbacks);
}

} // namespace selvane::analysis

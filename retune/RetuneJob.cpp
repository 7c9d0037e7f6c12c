/*
 * Retunes one file. retuneFile runs the job and turns any escaping exception into a Failed
 * outcome. The job checks the stop flag and the output, measures the input's A4 unless one is
 * given, and works out the shift in cents. It stops early when the file is already at the target
 * or on a dry run; otherwise it writes under a temporary name, measures that file again and only
 * then gives it its name. The progress callback gets one 0..1 scale, split among measuring,
 * writing and checking by stagesOf. Notes from the analysis and the writer are gathered once each
 * into the result.
 */
#include "RetuneJob.h"

#include "AudioRetuning.h"
#include "OutputFile.h"
#include "RetuneTags.h"

#include "FileAnalysis.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <exception>

namespace selvane::retune {
namespace {

// The share of a job each of its stages takes, from their usual pace per
// core (retune_bench): an analysis some 500 times real time, writing with a
// resampler some 300 times, with Rubber Band some 10 times (stereo).
struct JobStages {
    // Each is that stage's fraction of the whole job; after stagesOf they sum to 1, or are all 0.
    double measure = 0.0, write = 0.0, check = 0.0;
};

// With a measured input, KeepTempo and a real write, the costs are 0.002 + 0.1 + 0.002 = 0.104, so
// measure ≈ 0.019, write ≈ 0.962 and check ≈ 0.019. With Resample they are about 0.27, 0.45 and
// 0.27.
JobStages stagesOf(const RetuneRequest &request)
{
    constexpr double kAnalysisCost = 1.0 / 500, kResampleCost = 1.0 / 300,
                     kStretchCost = 1.0 / 10;
    JobStages stages;
    stages.measure = request.fromHz ? 0.0 : kAnalysisCost;
    if (!request.dryRun) {
        stages.write = request.method == RetuneMethod::Resample ? kResampleCost : kStretchCost;
        stages.check = kAnalysisCost;
    }
    const double total = stages.measure + stages.write + stages.check;
    // The total is 0 only on a dry run with a given tuning, which reports no progress, so the
    // division is skipped.
    if (total > 0.0) {
        stages.measure /= total;
        stages.write /= total;
        stages.check /= total;
    }
    return stages;
}

// Reports a stage's own share as the job's: from `done` (the stages before)
// over the stage's `weight`.
std::function<void(double)> stageProgress(const RetuneRequest &request, double done, double weight)
{
    if (!request.progress)
        return {};
    // The lambda holds `request` by reference, so it must not outlive the request. The clamp keeps
    // a stage inside its slice: done 0.019, weight 0.962 and share 0.5 report about 0.50.
    return [&request, done, weight](double share) {
        request.progress(done + weight * std::clamp(share, 0.0, 1.0));
    };
}

// Measures the tuning of the file at `path`; stops soon after `stop` is set.
[[nodiscard]]
std::variant<analysis::Analysis, RetuneFailure> analyse(const std::filesystem::path &path,
                                                        SpectrumTransform &transform,
                                                        const std::function<void(double)> &progress,
                                                        const std::atomic<bool> *stop)
{
    // Returning false once the stop flag is set is how the analysis is told to stop. Progress is
    // skipped while the expected length is unknown (0).
    const analysis::ProgressReport report = [&](const analysis::DecodeProgress &decoded) {
        if (progress && decoded.secondsExpected > 0.0)
            progress(decoded.secondsDecoded / decoded.secondsExpected);
        return !(stop && stop->load());
    };
    analysis::AnalysisOptions options;
    options.tuningDetails = false; // the estimate is all a retuning needs
    const analysis::AnalysisOutcome outcome =
        analysis::analyseFile(path, options, transform, report);
    // fromAnalysis maps a stopped analysis to Interrupted and every other failure to
    // selvane-analyze's own reason.
    if (const auto *failure = std::get_if<analysis::Failure>(&outcome))
        return fromAnalysis(*failure);
    return std::get<analysis::Analysis>(outcome);
}

[[nodiscard]] std::optional<RetuneFailure> checkOutput(const RetuneRequest &request)
{
    // Checked before any work: folders still to be made would hide it until the end.
    if (request.output.filename().native().size() > NAME_MAX)
        return writeFailure(request.output, ENAMETOOLONG);
    std::error_code error;
    // When the output does not exist, equivalent sets `error` and returns false, so a new output
    // passes this test.
    if (std::filesystem::equivalent(request.input, request.output, error))
        return RetuneFailure{RetuneFailureReason::OverwritesTheInput,
                             request.output.string() + " is the input itself"};
    // symlink_status does not follow links, so a dangling symlink at the output still counts as
    // existing.
    const auto status = std::filesystem::symlink_status(request.output, error);
    // not_found is the usual case for a new output; any other error means the place cannot be
    // inspected and is reported as a write failure.
    if (error && status.type() != std::filesystem::file_type::not_found)
        return writeFailure(request.output, error.value());
    if (!request.force && std::filesystem::exists(status))
        return existsFailure(request.output);
    return std::nullopt;
}

bool stopped(const RetuneRequest &request)
{
    return request.stop && request.stop->load();
}

[[nodiscard]] RetuneOutcome run(const RetuneRequest &request, SpectrumTransform &transform)
{
    // The stop flag is checked before any file-system work, so a stopped batch touches nothing.
    if (stopped(request))
        return interruptedFailure();
    if (auto failure = checkOutput(request))
        return *failure;
    if (auto failure = checkWritable(request.input, request.output, request.method))
        return *failure;
    const JobStages stages = stagesOf(request);
    RetuneResult result;
    if (request.fromHz) {
        result.fromHz = *request.fromHz;
    } else {
        auto measured = analyse(request.input, transform,
                                stageProgress(request, 0.0, stages.measure), request.stop);
        if (auto *failure = std::get_if<RetuneFailure>(&measured))
            return *failure;
        const analysis::Analysis &analysis = std::get<analysis::Analysis>(measured);
        // The analysis notes are copied before the writer adds its own, so keepNote can skip
        // repeats of them.
        result.notes = analysis.notes; // a damaged end, told once whatever follows
        const TuningEstimate &tuning = analysis.tuning;
        if (!tuning.reliable)
            return RetuneFailure{RetuneFailureReason::NoReliableTuning,
                                 "no steady pitch to measure the tuning by; --from HZ retunes it "
                                 "from a tuning you give"};
        result.fromHz = tuning.a4Hz;
        result.fromMeasured = true;
    }
    // For a measured 440 Hz retuned to 432 Hz: 1200 × log2(432/440) ≈ −31.77 cents.
    result.shiftCents = 1200.0 * std::log2(request.toHz / result.fromHz);
    // For example, 440.1 Hz to 440 Hz is about −0.39 cents, within 0.5, so nothing is written and
    // written stays false.
    if (!request.force && std::abs(result.shiftCents) <= kAlreadyAtTargetCents) {
        result.alreadyAtTarget = true;
        return result;
    }
    if (request.dryRun)
        return result;
    // Checked again after the analysis, so a stop requested during measuring creates no output
    // file.
    if (stopped(request))
        return interruptedFailure();

    auto created = OutputFile::create(request.output);
    if (auto *failure = std::get_if<RetuneFailure>(&created))
        return *failure;
    // `created` keeps the unique_ptr alive until run returns; `file` is only a reference into it.
    OutputFile &file = *std::get<std::unique_ptr<OutputFile>>(created);

    auto keepNote = [&result](const std::string &text) {
        if (std::find(result.notes.begin(), result.notes.end(), text) == result.notes.end())
            result.notes.push_back(text);
    };
    // The ratio is the pitch factor: 432/440 ≈ 0.982. The writer's progress fills the middle
    // slice, after measuring.
    const RetuneSettings settings{request.toHz / result.fromHz, request.method, request.stop,
                                  stageProgress(request, stages.measure, stages.write), keepNote};
    const std::string note =
        retuneNote(result.fromHz, request.toHz, request.method == RetuneMethod::KeepTempo);
    if (auto failure = writeRetuned(request.input, file.descriptor(), request.output, settings, note))
        return *failure;
    // Measuring the temporary file before commit means an output that does not decode never takes
    // the final name.
    auto check = analyse(file.temporaryPath(), transform,
                         stageProgress(request, stages.measure + stages.write, stages.check),
                         request.stop);
    // A stop passes through as Interrupted. Any other failure becomes CannotReadOutput, with the
    // analysis's own keyword and detail kept in the text.
    if (auto *failure = std::get_if<RetuneFailure>(&check))
        return failure->reason == RetuneFailureReason::Interrupted
                   ? *failure
                   : RetuneFailure{RetuneFailureReason::CannotReadOutput,
                                   std::string(reasonKeyword(failure->reason)) + ": " +
                                       failure->detail};
    result.outputTuning = std::get<analysis::Analysis>(check).tuning;
    // The commit is the step that gives the file its final name; `force` lets it replace an
    // existing file there.
    if (auto failure = file.commit(request.force, request.stop))
        return *failure;
    result.written = true;
    return result;
}

} // namespace

// Catches what run or its callees throw, so the declared no-throw contract holds for filesystem
// and other standard exceptions.
RetuneOutcome retuneFile(const RetuneRequest &request, SpectrumTransform &transform)
{
    try {
        return run(request, transform);
    } catch (const std::filesystem::filesystem_error &error) {
        return RetuneFailure{RetuneFailureReason::Failed,
                             error.path1().string() + ": " + error.code().message()};
    } catch (const std::exception &error) {
        return RetuneFailure{RetuneFailureReason::Failed, error.what()};
    }
}

} // namespace selvane::retune

/*
 * Runs a retuning of the chosen files in the background and turns its outcomes into a summary for
 * the window. start() plans the output paths, creates a BackgroundRetune and enables the poll
 * timer. poll() shows progress on each tick; once the work is done it builds the summary, enables
 * Start again and drops the work. cancel() drops it early. start() is ignored while running(), and
 * cancel() while not.
 */
#include "RetuneCheck.h"

#include "CheckProgressDisplay.h"
#include "OutcomeText.h"
#include "OutputPlan.h"

namespace selvane {
namespace {

// Details that name the command line's options, in the window's words: it
// has no --force and never replaces a file, and its method is a choice.
std::string failureLine(const retune::PlannedFile &file, const retune::RetuneFailure &failure)
{
    using Reason = retune::RetuneFailureReason;
    // Each line is the input's printable path and the reason keyword, followed by a tail for that
    // reason: the kept existing output, the explanation of the video drift, or the failure's own
    // detail when it has one.
    std::string line = analysis::printablePath(file.input) + ": " +
                       std::string(retune::reasonKeyword(failure.reason));
    if (failure.reason == Reason::Exists)
        line += ": " + analysis::printablePath(file.output) + " is there already and was kept";
    else if (failure.reason == Reason::VideoOutOfStep)
        line += ": resampling changes the length, and the picture would drift out of step with "
                "the sound; keeping the tempo keeps it in step";
    else if (!failure.detail.empty())
        line += ": " + failure.detail;
    return line;
}

} // namespace

RetuneCheck::RetuneCheck(MeasurementControls &measurement, FileCheckControls &controls)
    : measurement_(measurement), controls_(controls)
{
}

void RetuneCheck::setDecimalSeparator(std::string separator)
{
    decimalSeparator_ = std::move(separator);
}

void RetuneCheck::start(const RetuneChoice &choice)
{
    if (running())
        return;
    retune::OutputChoice output;
    output.outputFolder = choice.outputFolder;
    output.toHz = choice.targets.toHz;
    // The work keeps the planned files, and poll() reads them by index alongside the outcomes.
    work_ = std::make_unique<BackgroundRetune>(retune::planOutputs(choice.files, output).files,
                                               choice.method, choice.targets);
    // Kept for the "already at" lines, because the choice itself is not stored.
    targetLabel_ = retune::targetLabel(choice.targets.toHz);
    showCheckStarted(measurement_);
    showProgress();
    controls_.setPollTimerEnabled(true);
}

std::optional<RetuneSummary> RetuneCheck::poll()
{
    if (!running())
        return std::nullopt;
    showProgress();
    if (!work_->done())
        return std::nullopt;

    // The timer goes off and Start is enabled again before the summary is built.
    controls_.setPollTimerEnabled(false);
    measurement_.setStartEnabled(true);
    RetuneSummary summary;
    const auto &plan = work_->plan();
    const auto &outcomes = work_->outcomes();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const std::string input = analysis::printablePath(plan[i].input);
        const FileRetuning &file = outcomes[i];
        // No outcome means there was nothing to retune from: either the file was silent, or it had
        // no steady pitch and no tuning was given to assume.
        if (!file.outcome) {
            summary.failures.push_back(
                input + (file.from == RetunedFrom::Silent
                             ? ": silent, nothing to retune"
                             : ": no steady pitch to measure its tuning by; give a tuning to "
                               "assume for such files to retune it"));
        } else if (const auto *failure = std::get_if<retune::RetuneFailure>(&*file.outcome)) {
            summary.failures.push_back(failureLine(plan[i], *failure));
            // Only retune failures also go to the warning log; the other failed files appear only
            // in the summary.
            controls_.warn(summary.failures.back());
        } else if (std::get<retune::RetuneResult>(*file.outcome).alreadyAtTarget) {
            summary.failures.push_back(input + ": already at " + targetLabel_ +
                                       " Hz; not written");
        } else {
            const auto &result = std::get<retune::RetuneResult>(*file.outcome);
            summary.written.push_back(plan[i].output);
            std::string line = input + " → " + analysis::printablePath(plan[i].output);
            // A line retuned from an assumed tuning names the frequency that was assumed.
            if (file.from == RetunedFrom::Assumed)
                line += " (from an assumed " + retune::targetLabel(result.fromHz) + " Hz)";
            summary.writtenLines.push_back(line);
        }
    }
    // An empty plan still returns an empty summary, along with a note.
    if (plan.empty())
        controls_.showNote("No audio files to retune");
    work_.reset();
    return summary;
}

void RetuneCheck::cancel()
{
    if (!running())
        return;
    work_.reset(); // stops the files under way and waits for them
    showCheckCancelled(measurement_, controls_, "Retuning cancelled");
}

void RetuneCheck::showProgress()
{
    // The fraction done is shown with the separator last given to setDecimalSeparator.
    showCheckProgress(measurement_, work_->fraction(), decimalSeparator_);
}

} // namespace selvane

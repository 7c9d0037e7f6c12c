#include "RetuneCheck.h"

#include "CheckProgressDisplay.h"
#include "OutcomeText.h"
#include "OutputFile.h"
#include "OutputPlan.h"

namespace selvane {
namespace {

// The command line's detail of an existing output names its --force; the
// window has none and never replaces a file.
std::string failureLine(const retune::PlannedFile &file, const retune::RetuneFailure &failure)
{
    std::string line = analysis::printablePath(file.input) + ": " + failure.reason;
    if (failure.reason == retune::existsFailure(file.output).reason)
        line += ": " + analysis::printablePath(file.output) + " is there already and was kept";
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
    output.toHz = kTargetA4;
    work_ = std::make_unique<BackgroundRetune>(retune::planOutputs(choice.files, output).files,
                                               choice.method, kTargetA4);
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

    controls_.setPollTimerEnabled(false);
    measurement_.setStartEnabled(true);
    RetuneSummary summary;
    const auto &plan = work_->plan();
    const auto &outcomes = work_->outcomes();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (const auto *failure = std::get_if<retune::RetuneFailure>(&outcomes[i])) {
            summary.failures.push_back(failureLine(plan[i], *failure));
            controls_.warn(summary.failures.back());
        } else if (std::get<retune::RetuneResult>(outcomes[i]).alreadyAtTarget) {
            summary.failures.push_back(analysis::printablePath(plan[i].input) +
                                       ": already at the target; not written");
        } else {
            summary.written.push_back(plan[i].output);
        }
    }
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
    showCheckProgress(measurement_, work_->fraction(), decimalSeparator_);
}

} // namespace selvane

/*
 * Runs at most one background analysis of dropped paths and mirrors it in the window's controls.
 * drop creates the analysis and starts the poll timer. Each poll shows progress, and once the
 * analysis is done, finish reports the failures, sets the badge from the last file analysed, keeps
 * the results and destroys the analysis. cancel destroys it without results. running() only tests
 * whether analysis_ is set, so finish and cancel must reset it before the next drop can begin.
 */
#include "FileCheck.h"

#include "FileCheckSummary.h"

#include "CheckProgressDisplay.h"
#include "OutcomeText.h"

namespace selvane {

FileCheck::FileCheck(MeasurementControls &measurement, FileCheckControls &controls)
    : measurement_(measurement), controls_(controls)
{
}

void FileCheck::setDecimalSeparator(std::string separator)
{
    decimalSeparator_ = std::move(separator);
}

bool FileCheck::drop(const std::vector<std::filesystem::path> &paths)
{
    // Refused while a check runs, since assigning a new analysis would destroy the one under way.
    if (running())
        return false;
    // The whole of every file, whatever length the field holds.
    analysis_ = std::make_unique<analysis::BackgroundAnalysis>(paths, analysis::AnalysisOptions{});
    showCheckStarted(measurement_);
    showProgress();
    controls_.setPollTimerEnabled(true);
    return true;
}

void FileCheck::poll()
{
    if (!running())
        return;
    showProgress();
    // Progress is shown first, so the last fraction reaches the bar even on the tick that
    // finishes.
    if (analysis_->done())
        finish();
}

void FileCheck::cancel()
{
    if (!running())
        return;
    analysis_.reset(); // stops the files under way and waits for them
    showCheckCancelled(measurement_, controls_, "File check cancelled");
}

void FileCheck::showProgress()
{
    showCheckProgress(measurement_, analysis_->fraction(), decimalSeparator_);
}

void FileCheck::finish()
{
    controls_.setPollTimerEnabled(false);
    const auto &inputs = analysis_->inputs();
    const auto &outcomes = analysis_->outcomes();
    // Outcome i belongs to inputs[i], and each failure gets a line of its own.
    for (size_t i = 0; i < outcomes.size(); ++i)
        if (const auto *failure = std::get_if<analysis::Failure>(&outcomes[i]))
            controls_.warn(analysis::failureLine(inputs[i].path, *failure));

    measurement_.setStartEnabled(true);
    if (const analysis::Analysis *shown = lastAnalysis(outcomes)) {
        measurement_.setBadgeToolTip(fileCheckToolTip(inputs, outcomes, decimalSeparator_));
        measurement_.setBadge432Visible(shown->verdict432);
        measurement_.setBadgeNo432Visible(!shown->verdict432);
        measurement_.setNoLabelVisible(!shown->verdict432);
    } else {
        // The reasons stay in reach: on standard error they are lost to most users.
        controls_.showLastingNote("No file could be analysed", failureList(inputs, outcomes));
    }
    // Copied here because both are read from the analysis, which is reset below; the reset also
    // makes running() false for the next drop.
    checkedInputs_ = inputs;
    checkedOutcomes_ = outcomes;
    controls_.filesChecked(inputs, outcomes);
    analysis_.reset();
}

} // namespace selvane

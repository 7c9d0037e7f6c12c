/*
 * Drives the measurement controls through a background check of files: starting disables start,
 * hides both badges and the label, and shows a bar scaled to 100. Progress sets the bar and its
 * text from one share. Cancelling stops the poll timer, empties the bar, gives back start and
 * shows the note.
 */
#include "CheckProgressDisplay.h"

#include "DisplayText.h"

namespace selvane {
namespace {

constexpr float kProgressRange = 100.0f; // the bar's full scale

} // namespace

void showCheckStarted(MeasurementControls &measurement)
{
    measurement.setStartEnabled(false);
    measurement.setBadge432Visible(false);
    measurement.setBadgeNo432Visible(false);
    measurement.setNoLabelVisible(false);
    measurement.showProgressBar();
    measurement.setProgressMaximum(kProgressRange);
}

void showCheckProgress(MeasurementControls &measurement, double share,
                       const std::string &decimalSeparator)
{
    // The share runs from 0 to 1, so a share of 0.25 sets the bar to 25 of kProgressRange.
    measurement.setProgressValue(static_cast<float>(share * kProgressRange));
    measurement.setProgressText(percentText(share, decimalSeparator));
}

void showCheckCancelled(MeasurementControls &measurement, FileCheckControls &controls,
                        const std::string &note)
{
    controls.setPollTimerEnabled(false);
    measurement.setProgressValue(0.0f);
    measurement.setStartEnabled(true);
    controls.showNote(note);
}

} // namespace selvane

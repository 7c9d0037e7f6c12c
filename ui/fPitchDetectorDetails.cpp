// The tuning details window from the main window's side: opened by its
// command and by a click on the badge, showing what was measured or checked
// last, and following a running measurement.
#include "fPitchDetector.h"

#include "FormTimer.h"
#include "StretchedImage.h"
#include "TuningDetailsWindow.h"

#include "TuningText.h"

#include <QLabel>
#include <QLocale>

namespace selvane {
namespace {

std::string decimalSeparator()
{
    return QLocale().decimalPoint().toStdString();
}

// The file whose badge shows: the last one analysed.
int lastAnalysedRow(const std::vector<analysis::AnalysisOutcome> &outcomes)
{
    for (size_t i = outcomes.size(); i-- > 0;)
        if (std::holds_alternative<analysis::Analysis>(outcomes[i]))
            return static_cast<int>(i);
    return 0;
}

} // namespace

TuningDetailsWindow *fPitchDetector::tuningDetailsWindow() const
{
    return tuningDetails_;
}

void fPitchDetector::tuningDetailsCommand()
{
    if (!tuningDetails_) {
        tuningDetails_ = new TuningDetailsWindow(this);
        // Live while measuring; once more when a measurement ends without a
        // verdict (Stop, a lost input), back to what was shown before it.
        tuningDetails_->follow(
            [this, live = false]() mutable -> std::optional<std::vector<DetailsEntry>> {
                const bool measuring = cycle_.measuring();
                if (!measuring && !live)
                    return std::nullopt;
                live = measuring;
                return tuningDetailsEntries();
            });
    }
    showTuningDetails();
    tuningDetails_->show();
    tuningDetails_->raise();
    tuningDetails_->activateWindow();
}

void fPitchDetector::tuningDetailsChanged(DetailsSource source)
{
    detailsSource_ = source;
    if (tuningDetails_)
        showTuningDetails();
}

void fPitchDetector::showTuningDetails()
{
    const int row = detailsSource_ == DetailsSource::Files && !cycle_.measuring()
                        ? lastAnalysedRow(files_.checkedOutcomes())
                        : 0;
    tuningDetails_->setEntries(tuningDetailsEntries(), row);
}

std::vector<DetailsEntry> fPitchDetector::tuningDetailsEntries() const
{
    const std::string separator = decimalSeparator();
    if (cycle_.measuring())
        return {measurementEntry(cycle_.tuningSoFar(), std::nullopt, separator)};
    switch (detailsSource_) {
    case DetailsSource::Measurement:
        return {measurementEntry(cycle_.completedTuning(), cycle_.completedReference(), separator)};
    case DetailsSource::Files:
        return fileCheckEntries(files_.checkedInputs(), files_.checkedOutcomes(), separator);
    case DetailsSource::None:
        break;
    }
    return {};
}

// "So far: A4 = 432.07 ± 0.12 Hz, ..." on a line of its own once the
// running measurement has audio; empty otherwise.
QString fPitchDetector::estimateSoFarText() const
{
    if (!cycle_.measuring())
        return {};
    const TuningDetails soFar = cycle_.tuningSoFar();
    if (soFar.secondsAnalysed <= 0.0)
        return {};
    return QStringLiteral("\nSo far: ") +
           QString::fromStdString(tuningSentence(soFar.overall, decimalSeparator()));
}

} // namespace selvane

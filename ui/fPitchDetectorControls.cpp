// The controls the measurement cycle sets.
#include "fPitchDetector.h"

#include "FormTimer.h"
#include "StretchedImage.h"

#include "AudioBytes.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace selvane {
namespace {


} // namespace

void fPitchDetector::setStartEnabled(bool enabled) { cmdStart_->setEnabled(enabled); }
void fPitchDetector::setStopEnabled(bool enabled) { cmdStop_->setEnabled(enabled); }
void fPitchDetector::setMeasureTimerEnabled(bool enabled) { timer1_->setEnabled(enabled); }
void fPitchDetector::setMeasureTimerInterval(int milliseconds) { timer1_->setInterval(milliseconds); }
void fPitchDetector::showProgressBar()
{
    endLastingNote(); // a measurement or check begins
    progBar_->show();
}
float fPitchDetector::progressValue() const { return progressValue_; }
float fPitchDetector::progressMaximum() const { return progressMaximum_; }

// The window keeps the exact value; the bar shows it rounded and held
// inside its range.
void fPitchDetector::setProgressValue(float value)
{
    progressValue_ = value;
    const double shown = std::isnan(value) ? 0.0 : std::round(double{value});
    progBar_->setValue(static_cast<int>(std::clamp<double>(shown, 0, progBar_->maximum())));
    progBar_->setToolTip(progressToolTip());
}

void fPitchDetector::setProgressMaximum(float maximum)
{
    progressMaximum_ = maximum;
    const double rounded = std::isnan(maximum) ? 0.0 : std::ceil(double{maximum});
    progBar_->setMaximum(static_cast<int>(std::clamp<double>(rounded, 0, INT32_MAX)));
    setProgressValue(progressValue_);
}

void fPitchDetector::setProgressText(const std::string &text)
{
    labelProgress_->setText(QString::fromStdString(text));
    progBar_->setToolTip(progressToolTip());
}

// The bar tells what it counts while work runs: the length field is out of
// sight while measuring, so "Measuring 20 s: 45 %"; "Checking files: 45 %";
// "Retuning files: 45 %". Once the work has ended it tells nothing.
QString fPitchDetector::progressToolTip() const
{
    const QLocale locale;
    const auto percentOf = [&](double ratio) {
        return locale.toString(static_cast<int>(std::floor(std::clamp(ratio, 0.0, 1.0) * 100)));
    };
    const double shareOfBar = progressMaximum_ > 0 ? progressValue_ / progressMaximum_ : 0.0;
    switch (work()) {
    case Work::Measuring: {
        const uint64_t target = secondsToBytes(state_.captureSeconds, kRecordRate);
        const double ratio =
            target == 0 ? 1.0 : static_cast<double>(state_.bytesCollected) / target;
        return QStringLiteral("Measuring %1 s: %2 %")
                   .arg(locale.toString(state_.captureSeconds, 'g', 7), percentOf(ratio)) +
               estimateSoFarText();
    }
    case Work::CheckingFiles:
        return QStringLiteral("Checking files: %1 %").arg(percentOf(shareOfBar));
    case Work::Retuning:
        return QStringLiteral("Retuning files: %1 %").arg(percentOf(shareOfBar));
    case Work::None:
        break;
    }
    return {};
}

// The label widens or narrows with its caption; its height stays.
void fPitchDetector::setFrequencyText(const std::string &text)
{
    labelFreq_->setText(QString::fromStdString(text));
    labelFreq_->resize(labelFreq_->sizeHint().width(), labelFreq_->height());
}

void fPitchDetector::setBadge432Visible(bool visible) { img432_->setVisible(visible); }
void fPitchDetector::setBadgeNo432Visible(bool visible) { img432No_->setVisible(visible); }
void fPitchDetector::setNoLabelVisible(bool visible) { lblNo_->setVisible(visible); }

void fPitchDetector::setBadgeToolTip(const std::string &text)
{
    const QString tip = QString::fromStdString(text);
    for (QWidget *badge : std::initializer_list<QWidget *>{img432_, img432No_, lblNo_})
        badge->setToolTip(tip);
}

// The verdict of a measurement or check, and a check's note of failures: a
// result that no longer stands once another device is chosen.
void fPitchDetector::hideResult()
{
    setBadge432Visible(false);
    setBadgeNo432Visible(false);
    setNoLabelVisible(false);
    setBadgeToolTip({});
    endLastingNote();
}

void fPitchDetector::showSelectInputHint()
{
    setHintText(kSelectInputHint);
    setHintVisible(true);
}

} // namespace selvane

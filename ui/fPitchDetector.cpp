#include "fPitchDetector.h"

#include "FormTimer.h"
#include "frmAbout.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>

namespace selvane {

fPitchDetector::fPitchDetector(MeasurementAudio &audio, QWidget *parent)
    : QMainWindow(parent), cycle_(state_, audio, *this)
{
    buildWindow();
    cycle_.setDecimalSeparator(QLocale().decimalPoint().toStdString());
    connectUi();
}

// Every signal-to-handler connection of the window, so its event handlers
// read as one list.
void fPitchDetector::connectUi()
{
    connect(cmdStart_, &QPushButton::clicked, this, [this] { cycle_.start(); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { cycle_.stop(); });
    connect(timer1_, &FormTimer::tick, this, [this] { cycle_.tick(); });
    connect(mnuAbout_, &QAction::triggered, this, &fPitchDetector::showAbout);
}

void fPitchDetector::showAbout()
{
    frmAbout::showOver(this);
}

void fPitchDetector::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shownBefore_) {
        shownBefore_ = true;
        focusFirstControl();
    }
}

} // namespace selvane

#include "fPitchDetector.h"

#include "FormTimer.h"
#include "frmAbout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>

#include <cstdlib>

namespace selvane {

fPitchDetector::fPitchDetector(RecordingEngine &engine, QWidget *parent)
    : QMainWindow(parent),
      engine_(engine),
      cycle_(state_, engine, *this),
      devices_(engine, *this, state_),
      meters_(engine, *this),
      startupFailure_(reportStartupFailureAndExit),
      endProcess_([] { std::_Exit(0); })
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
    connect(timerVu_, &FormTimer::tick, this, [this] { meters_.tick(state_.recordChannel); });
    connect(timerDevices_, &FormTimer::tick, this, [this] { devices_.followDevices(); });
    // Esc presses the hidden Stop button: it stops only while Stop is enabled.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, cmdStop_,
            &QPushButton::click);
    connect(comboDevice_, &QComboBox::activated, this, [this] { devices_.deviceChange(); });
    connect(comboInput_, &QComboBox::activated, this, [this] { devices_.inputSwitch(); });
    connect(checkEnableInputSwitch_, &QCheckBox::clicked, this, [this] { devices_.switchEnable(); });
    connect(textSec_, &QLineEdit::textChanged, this, &fPitchDetector::textSecChanged);
    connect(textBinLevelScale_, &QLineEdit::textChanged, this,
            &fPitchDetector::textBinLevelScaleChanged);
    connect(mnuAbout_, &QAction::triggered, this, &fPitchDetector::showAbout);
    connect(mnuExit_, &QAction::triggered, this, &fPitchDetector::exitCommand);
    connect(mnuHelp_, &QAction::triggered, this, &fPitchDetector::helpCommand);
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

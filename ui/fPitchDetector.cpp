#include "fPitchDetector.h"

#include "ClickThrough.h"
#include "FormTimer.h"
#include "StretchedImage.h"
#include "frmAbout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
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
      files_(*this, *this),
      retune_(*this, *this),
      history_(historyPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))),
      startupFailure_(reportStartupFailureAndExit),
      endProcess_([] { std::_Exit(0); })
{
    buildWindow();
    const std::string decimalSeparator = QLocale().decimalPoint().toStdString();
    cycle_.setDecimalSeparator(decimalSeparator);
    files_.setDecimalSeparator(decimalSeparator);
    retune_.setDecimalSeparator(decimalSeparator);
    setAcceptDrops(true);
    noteTimer_.setSingleShot(true);
    connectUi();
}

// Every signal-to-handler connection of the window, so its event handlers
// read as one list; the menu's items are wired in its table (buildMenu).
void fPitchDetector::connectUi()
{
    connect(cmdStart_, &QPushButton::clicked, this, [this] { cycle_.start(); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { cycle_.stop(); });
    connect(timer1_, &FormTimer::tick, this, [this] { cycle_.tick(); });
    connect(timerVu_, &FormTimer::tick, this, [this] { meters_.tick(state_.recordChannel); });
    connect(timerDevices_, &FormTimer::tick, this, [this] { devices_.followDevices(); });
    connect(timerFiles_, &FormTimer::tick, this, &fPitchDetector::pollFileWork);
    connect(&noteTimer_, &QTimer::timeout, this, &fPitchDetector::endNote);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
            &fPitchDetector::escape);
    connect(comboDevice_, &QComboBox::activated, this, [this] {
        hideResult();
        devices_.deviceChange();
    });
    connect(comboInput_, &QComboBox::activated, this, [this] { devices_.inputSwitch(); });
    connect(checkEnableInputSwitch_, &QCheckBox::clicked, this, [this] { devices_.switchEnable(); });
    connect(textSec_, &QLineEdit::textChanged, this, &fPitchDetector::textSecChanged);
    connect(textBinLevelScale_, &QLineEdit::textChanged, this,
            &fPitchDetector::textBinLevelScaleChanged);
    onClickThrough(centralWidget(), {img432_, img432No_, lblNo_}, [this] { tuningDetailsCommand(); });
}

void fPitchDetector::showAbout()
{
    frmAbout::showOver(this);
}

// Esc cancels a check of files or a retuning, or else presses the hidden
// Stop button, which stops a measurement only while Stop is enabled.
void fPitchDetector::escape()
{
    if (files_.running())
        files_.cancel();
    else if (retune_.running())
        retune_.cancel();
    else
        cmdStop_->click();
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

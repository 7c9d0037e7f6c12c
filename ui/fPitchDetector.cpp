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
#include <QKeyEvent>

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
    connect(cmdStart_, &QPushButton::clicked, this, [this] {
        if (mayBegin(Request::Start))
            cycle_.start();
    });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { cycle_.stop(); });
    connect(timer1_, &FormTimer::tick, this, [this] { cycle_.tick(); });
    connect(timerVu_, &FormTimer::tick, this, [this] { meters_.tick(state_.recordChannel); });
    connect(timerDevices_, &FormTimer::tick, this, [this] { devices_.followDevices(); });
    connect(timerFiles_, &FormTimer::tick, this, &fPitchDetector::pollFileWork);
    connect(&noteTimer_, &QTimer::timeout, this, &fPitchDetector::endNote);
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

Work fPitchDetector::work() const
{
    return workUnderWay(cycle_.measuring(), files_.running(), retune_.running());
}

bool fPitchDetector::mayBegin(Request request)
{
    const std::optional<std::string> refused = refusal(work(), request);
    if (refused)
        showNote(*refused);
    return !refused;
}

// Esc is taken as a key of this window, not as a shortcut: a shortcut of
// the main window also fires for keys typed in the About window while the
// main window still counts as the active one (the About window's
// activation can lag behind its showing, or never come).
void fPitchDetector::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel))
        escape();
    else
        QMainWindow::keyPressEvent(event);
}

// Esc stops whatever work is under way: a measurement, as Stop does, a
// check of files or a retuning.
void fPitchDetector::escape()
{
    switch (work()) {
    case Work::Measuring:
        cycle_.stop();
        break;
    case Work::CheckingFiles:
        files_.cancel();
        break;
    case Work::Retuning:
        retune_.cancel();
        break;
    case Work::None:
        break;
    }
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

// Start-up, the Exit and Help commands, closing the window, and the two
// settings fields.
#include "fPitchDetector.h"

#include "AppTexts.h"
#include "ControlLooks.h"
#include "EngineFile.h"
#include "FormTimer.h"
#include "ListenMenuItem.h"
#include "MeasurementSettings.h"
#include "ReferenceSearch.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace selvane {
namespace {

constexpr short kAnswerYes = 6;
constexpr short kAnswerNo = 7;
// How often the window looks whether the recording or the device list
// changed; the engine answers both from memory.
constexpr int kFollowDevicesMs = 250;

NumberFormat userNumberFormat()
{
    const QLocale locale;
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

QColor fieldColour(FieldColor colour)
{
    return colour == FieldColor::Red ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

} // namespace

void reportStartupFailureAndExit(const std::string &message)
{
    const QString text = QStringLiteral("%1 cannot start: %2")
                             .arg(texts::appTitle(), QString::fromStdString(message));
    std::fprintf(stderr, "selvane: cannot start: %s\n", message.c_str());
    QMessageBox box(QMessageBox::Critical, texts::appTitle(), text, QMessageBox::Ok);
    box.exec();
    std::exit(1);
}

void fPitchDetector::setStartupFailureHook(std::function<void(const std::string &)> hook)
{
    startupFailure_ = std::move(hook);
}

void fPitchDetector::setProcessEnd(std::function<void()> end)
{
    endProcess_ = std::move(end);
}

bool fPitchDetector::startUp(const std::filesystem::path &programFolder,
                             std::span<const std::byte> engineFile)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    meters_.layOut();

    std::error_code error;
    std::filesystem::current_path(programFolder, error);
    if (error) {
        startupFailure_("cannot enter the program folder " + programFolder.string() + ": " +
                        error.message());
        return false;
    }
    if (const std::string problem = provideEngineFile(programFolder, engineFile);
        !problem.empty()) {
        startupFailure_(problem);
        return false;
    }

    devices_.enumerateDevices(); // the first engine call binds the engine file
    comboInput_->setEnabled(false);
    devices_.deviceChange();
    state_.noteTable = buildNoteTable();
    cycle_.applyStartupDefaults();
    timerDevices_->setInterval(kFollowDevicesMs);
    return true;
}

void fPitchDetector::exitCommand()
{
    QMessageBox question(QMessageBox::Information, QStringLiteral("Selvane"),
                         QStringLiteral("Exit ?"), QMessageBox::Yes | QMessageBox::No, this);
    exitAnswer_ = question.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
    if (exitAnswer_ == kAnswerNo)
        return;
    retune_.cancel(); // a file half written is removed, not left behind
    engine_.recordFree();
    listenItem_->toggle().stop(); // the process ends at once: the virtual output goes first
    endProcess_();
}

// The page's place stays in reach when nothing shows it: in the note's
// tooltip and on standard error.
void fPitchDetector::helpCommand()
{
    const QUrl page = texts::helpPageUrl();
    const QString place = page.isLocalFile() ? page.toLocalFile() : page.toString();
    const char *problem = nullptr;
    if (page.isLocalFile() && !QFileInfo(place).isFile())
        problem = "The help page is missing";
    else if (!QDesktopServices::openUrl(page))
        problem = "No program here opens the help page";
    if (!problem)
        return;
    warn(std::string(problem) + ": " + place.toStdString());
    showLastingNote(problem, place.toStdString());
}

// Closing never fails: the device is freed in both close steps.
void fPitchDetector::closeEvent(QCloseEvent *event)
{
    queryUnload();
    unload();
    event->accept();
}

void fPitchDetector::queryUnload() { engine_.recordFree(); }
void fPitchDetector::unload() { engine_.recordFree(); }

void fPitchDetector::textSecChanged()
{
    const FieldColor colour = captureSecondsChanged(textSec_->text().toStdString(),
                                                    userNumberFormat(), state_.captureSeconds);
    setTextColour(textSec_, fieldColour(colour));
}

void fPitchDetector::textBinLevelScaleChanged()
{
    setTextColour(textBinLevelScale_,
                  fieldColour(binLevelScaleChanged(textBinLevelScale_->text().toStdString(),
                                                   userNumberFormat())));
}

} // namespace selvane

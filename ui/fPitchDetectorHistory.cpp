// What the window keeps of its results: the history of every measurement
// and file checked, the last check for Save report, and the History window.
#include "fPitchDetector.h"

#include "AppTexts.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "HistoryWindow.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>

namespace selvane {
namespace {

// Shown after the handler that found it has returned, so that no modal box
// opens inside a tick.
void tellLater(QWidget *owner, QMessageBox::Icon icon, const QString &text)
{
    // The zero delay queues the box on the event loop. With owner as context, the call is dropped
    // if owner is destroyed first. Icon and text are captured by value because the caller's
    // strings are gone by then.
    QTimer::singleShot(0, owner, [owner, icon, text] {
        QMessageBox box(icon, texts::appTitle(), text, QMessageBox::Ok, owner);
        box.exec();
    });
}

} // namespace

void fPitchDetector::filesChecked(const std::vector<analysis::InputFile> &inputs,
                                  const std::vector<analysis::AnalysisOutcome> &outcomes)
{
    // One timestamp serves every entry of this check, so they all carry the same time.
    const std::string now = historyTime(std::chrono::system_clock::now());
    std::vector<HistoryEntry> entries;
    // Both lists are rebuilt on each check. lastCheck_ keeps every input with its outcome,
    // failures too, while lastCheckedFiles_ and the history take only analysed files: of three
    // inputs whose second failed, lastCheck_ gets three rows and the others two.
    lastCheck_.clear();
    lastCheckedFiles_.clear();
    // Bounded by both sizes, so extra items in the longer vector are skipped rather than read past
    // its end.
    for (size_t i = 0; i < outcomes.size() && i < inputs.size(); ++i) {
        lastCheck_.push_back({inputs[i].path, outcomes[i]});
        if (const auto *result = std::get_if<analysis::Analysis>(&outcomes[i])) {
            lastCheckedFiles_.push_back(inputs[i].path);
            entries.push_back({now, HistorySource::File, inputs[i].path.string(), *result});
        }
    }
    // Save report stays enabled even when every file failed, since failed rows are reported too.
    mnuSaveReport_->setEnabled(!lastCheck_.empty());
    recordHistory(entries);
    tuningDetailsChanged(DetailsSource::Files);
}

void fPitchDetector::measurementCompleted(const MeasurementResult &measured)
{
    // The live measurement is put in the same shape as a file analysis, a mono source at the
    // current sample rate, so history and reports treat both alike.
    analysis::Analysis result;
    result.reference = measured.reference;
    result.referenceVerdict432 = measured.referenceVerdict432;
    result.verdict432 = measured.verdict432;
    result.transforms = measured.transforms;
    result.secondsAnalysed = measured.seconds;
    result.tuning = measured.tuning;
    result.source.sampleRate = static_cast<int>(state_.sampleRate);
    result.source.channels = 1;
    const std::string device = comboDevice_->currentText().toStdString();
    // A measurement replaces the whole last check with a single row named after the selected
    // device.
    lastCheck_ = {{device, result}};
    mnuSaveReport_->setEnabled(true);
    recordHistory({{historyTime(std::chrono::system_clock::now()), HistorySource::Measurement,
                    device, result}});
    tuningDetailsChanged(DetailsSource::Measurement);
}

void fPitchDetector::recordHistory(const std::vector<HistoryEntry> &entries)
{
    // An empty path means no history file is in use, so nothing is saved and an open History
    // window is not updated either. An empty batch, such as every file failing, also stops here.
    if (entries.empty() || history_.path().empty())
        return;
    if (const auto error = history_.append(entries)) {
        warn("the history was not saved: " + *error);
        // Finding the system's text for ENOSPC inside the error picks the disk-full headline.
        const bool full = error->find(systemErrorText(ENOSPC)) != std::string::npos;
        showLastingNote(full ? "The history could not be saved: the disk is full"
                             : "The history could not be saved",
                        *error + ".\nWhat was not saved is tried again with the next result.");
    }
    // The window gets the entries whether or not the append succeeded.
    if (historyWindow_)
        historyWindow_->addEntries(entries);
}

void fPitchDetector::tellHistoryLoad(const HistoryLoad &load)
{
    // Set-aside lines take precedence, so a load error text is not shown in that case.
    if (load.setAside)
        tellLater(this, QMessageBox::Warning,
                  QStringLiteral("Lines of the history that could not be read (%1) have been "
                                 "set aside as\n%2\nand the %3 entries that could be read were "
                                 "kept.")
                      .arg(load.unreadable)
                      .arg(displayedPath(*load.setAside))
                      .arg(load.entries.size()));
    else if (!load.error.empty())
        tellLater(this, QMessageBox::Warning,
                  QStringLiteral("The history could not be read: %1")
                      .arg(QString::fromStdString(load.error)));
}

void fPitchDetector::historyCommand()
{
    // The window is made once and kept, and connecting only here keeps each signal from being
    // connected twice on later opens.
    if (!historyWindow_) {
        historyWindow_ = new HistoryWindow(this);
        connect(historyWindow_, &HistoryWindow::detailsRequested, this,
                [this](const HistoryEntry &entry) {
                    // Only file entries can be checked again; a measurement entry does nothing.
                    if (entry.kind == HistorySource::File)
                        checkFiles({entry.source});
                });
        connect(historyWindow_, &HistoryWindow::reportRequested, this,
                [this](const std::vector<HistoryEntry> &entries) {
                    saveReport(reportRows(entries));
                });
        connect(historyWindow_, &HistoryWindow::removeRequested, this,
                &fPitchDetector::removeFromHistory);
    }
    showHistory();
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

// The window shows the file as it is now: other windows' entries too.
void fPitchDetector::showHistory()
{
    const HistoryLoad load = history_.load();
    tellHistoryLoad(load);
    historyWindow_->setEntries(load.entries);
}

void fPitchDetector::removeFromHistory(const std::vector<HistoryEntry> &entries)
{
    // The list is reloaded from the file whether or not removal failed, so the window shows what
    // the file holds. The box sits over the History window.
    if (const auto error = history_.remove(entries)) {
        QMessageBox box(QMessageBox::Warning, texts::appTitle(),
                        QStringLiteral("The entries could not be removed: %1")
                            .arg(QString::fromStdString(*error)),
                        QMessageBox::Ok, historyWindow_);
        box.exec();
    }
    showHistory();
}

void fPitchDetector::saveReportCommand()
{
    if (!lastCheck_.empty())
        saveReport(lastCheck_);
}

void fPitchDetector::saveReport(const std::vector<ReportRow> &rows)
{
    const auto chosen = chooseReportFile(this);
    if (!chosen)
        return;
    // The qualified name calls the free saveReport that writes the file, not this member.
    if (const auto error = selvane::saveReport(chosen->first, chosen->second, rows)) {
        QMessageBox box(QMessageBox::Warning, texts::appTitle(),
                        QStringLiteral("The report was not saved: %1")
                            .arg(QString::fromStdString(*error)),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    showNote("Report saved as " + chosen->first.filename().string());
}

} // namespace selvane

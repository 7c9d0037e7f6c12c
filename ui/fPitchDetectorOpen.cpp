// Files from the command line and File > Open, retuning from the window,
// and the poll timer both share.
#include "fPitchDetector.h"

#include "AppTexts.h"
#include "FileDialogs.h"
#include "FormTimer.h"
#include "RetuneDialog.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

namespace selvane {
namespace {

constexpr size_t kListedFiles = 12; // a line each in the summary; the rest in its details

} // namespace

bool fPitchDetector::checkFiles(const std::vector<std::filesystem::path> &paths)
{
    return mayBegin(Request::CheckFiles) && files_.drop(paths);
}

void fPitchDetector::openCommand()
{
    if (!mayBegin(Request::CheckFiles))
        return;
    const auto paths = chooseAudioFiles(this, QStringLiteral("Open audio files"));
    if (!paths.empty())
        checkFiles(paths);
}

void fPitchDetector::openFolderCommand()
{
    if (!mayBegin(Request::CheckFiles))
        return;
    if (const auto folder = chooseFolder(this, QStringLiteral("Open a folder of audio files")))
        checkFiles({*folder});
}

void fPitchDetector::retuneCommand()
{
    if (!mayBegin(Request::Retune))
        return;
    RetuneDialog dialog(lastCheckedFiles_, this);
    // Work may have begun while the dialog was open.
    if (dialog.exec() != QDialog::Accepted || !mayBegin(Request::Retune))
        return;
    retune_.start(dialog.choice());
}

void fPitchDetector::pollFileWork()
{
    files_.poll();
    if (const auto finished = retune_.poll())
        retuneFinished(*finished);
    progBar_->setToolTip(progressToolTip()); // the work may have ended
}

// The retuned files are checked as files opened are, so the badge and its
// tooltip tell their measurement; the summary tells what was written where.
void fPitchDetector::retuneFinished(const RetuneSummary &summary)
{
    if (!summary.written.empty())
        checkFiles(summary.written);
    const size_t files = summary.writtenLines.size() + summary.failures.size();
    if (files == 0)
        return; // a note says there were none
    const QString text = QString::fromStdString(retuneSummaryText(summary, kListedFiles));
    const QString details = summary.writtenLines.size() > kListedFiles ||
                                    summary.failures.size() > kListedFiles
                                ? QString::fromStdString(retuneSummaryText(summary, files))
                                : QString();
    const auto icon = summary.failures.empty() ? QMessageBox::Information : QMessageBox::Warning;
    // Told after the tick that found the end has returned.
    QTimer::singleShot(0, this, [this, text, details, icon] {
        QMessageBox box(icon, texts::appTitle(), text, QMessageBox::Ok, this);
        box.setDetailedText(details);
        box.exec();
    });
}

} // namespace selvane

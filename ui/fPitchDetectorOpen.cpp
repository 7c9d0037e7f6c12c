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

constexpr size_t kListedFailures = 12;

QString failureList(const std::vector<std::string> &failures)
{
    QString text;
    for (size_t i = 0; i < failures.size() && i < kListedFailures; ++i)
        text += QStringLiteral("\n") + QString::fromStdString(failures[i]);
    if (failures.size() > kListedFailures)
        text += QStringLiteral("\n… and %1 more").arg(failures.size() - kListedFailures);
    return text;
}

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
// tooltip tell their measurement.
void fPitchDetector::retuneFinished(const RetuneSummary &summary)
{
    if (!summary.written.empty())
        checkFiles(summary.written);
    if (summary.failures.empty())
        return;
    const QString text = (summary.written.empty() ? QStringLiteral("No file was retuned:")
                                                  : QStringLiteral("Some files were not retuned:")) +
                         failureList(summary.failures);
    // Told after the tick that found the end has returned.
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox box(QMessageBox::Warning, texts::appTitle(), text, QMessageBox::Ok, this);
        box.exec();
    });
}

} // namespace selvane

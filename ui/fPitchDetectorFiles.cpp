// Checking files dropped on the main window: what a drop carries, and the
// window's side of the check (its poll timer, the note, the badge tooltip).
#include "fPitchDetector.h"

#include "FormTimer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <iostream>

namespace selvane {
namespace {

constexpr int kNoteMs = 4000;

// The local files and folders a drag carries; remote addresses are never
// fetched or analysed.
std::vector<std::filesystem::path> localPaths(const QMimeData *data)
{
    std::vector<std::filesystem::path> paths;
    if (!data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.emplace_back(url.toLocalFile().toStdString());
    return paths;
}

} // namespace

void fPitchDetector::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localPaths(event->mimeData()).empty())
        event->acceptProposedAction();
}

void fPitchDetector::dropEvent(QDropEvent *event)
{
    const auto paths = localPaths(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    checkFiles(paths);
}

void fPitchDetector::setPollTimerEnabled(bool enabled) { timerFiles_->setEnabled(enabled); }

void fPitchDetector::warn(const std::string &line)
{
    std::cerr << "selvane: " << line << '\n';
}

// The note takes the hint's place for a few seconds; then the hint comes
// back as it was.
void fPitchDetector::showNote(const std::string &text)
{
    if (!noteShowing_) {
        hintText_ = label4_->text();
        hintVisible_ = label4_->isVisible();
    }
    noteShowing_ = true;
    showHintText(QString::fromStdString(text));
    label4_->show();
    noteTimer_.start(kNoteMs);
}

void fPitchDetector::endNote()
{
    noteShowing_ = false;
    showHintText(hintText_);
    label4_->setVisible(hintVisible_);
}

} // namespace selvane

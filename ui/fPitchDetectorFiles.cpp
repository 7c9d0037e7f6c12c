// Checking files dropped on the main window: what a drop carries, and the
// window's side of the check (its poll timer, the notes, the badge tooltip).
#include "fPitchDetector.h"

#include "FormTimer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <iostream>

namespace selvane {
namespace {

constexpr int kNoteMs = 4000;

// A file address names a file of this computer when it has no host, or
// "localhost", or this computer's name.
bool namesThisComputer(const QUrl &url)
{
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The local files and folders a drag carries. A name is taken as the bytes
// the address encodes, which need not be UTF-8 (a file manager sends
// "caf%E9.flac" for a Latin-1 name). Addresses of other computers and remote
// addresses are never fetched, analysed or read as local paths.
std::vector<std::filesystem::path> localPaths(const QMimeData *data)
{
    std::vector<std::filesystem::path> paths;
    if (!data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && namesThisComputer(url))
            paths.emplace_back(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                    .toStdString());
    return paths;
}

} // namespace

// A drag is taken only as a copy (a source told "moved" deletes its
// originals), only with local files, and only when a check can start; else
// the source hears "no" already while the drag hovers, and a note says why.
bool fPitchDetector::takeAsCopy(QDropEvent *event)
{
    if (!(event->possibleActions() & Qt::CopyAction) || localPaths(event->mimeData()).empty() ||
        !mayBegin(Request::CheckFiles)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void fPitchDetector::dragEnterEvent(QDragEnterEvent *event) { takeAsCopy(event); }

void fPitchDetector::dropEvent(QDropEvent *event)
{
    if (takeAsCopy(event) && !checkFiles(localPaths(event->mimeData())))
        event->ignore();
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
    label4_->setToolTip(QString());
    showHintText(QString::fromStdString(text));
    label4_->show();
    noteTimer_.start(kNoteMs);
}

void fPitchDetector::showLastingNote(const std::string &text, const std::string &details)
{
    showNote(text);
    noteTimer_.stop();
    label4_->setToolTip(QString::fromStdString(details));
}

// A lasting note is the outcome of a check: it gives way to whatever the
// window shows next.
void fPitchDetector::endLastingNote()
{
    if (noteShowing_ && !noteTimer_.isActive())
        endNote();
}

void fPitchDetector::endNote()
{
    if (!noteShowing_)
        return;
    noteShowing_ = false;
    noteTimer_.stop();
    label4_->setToolTip(QString());
    showHintText(hintText_);
    label4_->setVisible(hintVisible_);
}

} // namespace selvane

#include "ListenMenuItem.h"

#include "fPitchDetector.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace selvane {
namespace {

constexpr int kPollMs = 250; // the output is followed within a quarter second
const QColor kWarningText(0xb0, 0x00, 0x00);

} // namespace

ListenMenuItem::ListenMenuItem(QMenu *menu, QAction *before, fPitchDetector &window)
    : QObject(&window), window_(window),
      action_(new QAction(QStringLiteral("&Listen at 432 Hz"), menu)), toggle_(*this)
{
    action_->setObjectName(QStringLiteral("MnuListen"));
    action_->setCheckable(true);
    menu->insertAction(before, action_);
    pollTimer_.setInterval(kPollMs);
    connect(action_, &QAction::triggered, this, [this] {
        if (window_.mayBegin(Request::Listen))
            toggle_.toggle();
        else
            setListenChecked(toggle_.listening()); // the item keeps its state
    });
    connect(&pollTimer_, &QTimer::timeout, this, [this] {
        toggle_.poll();
        if (indicator_)
            placeIndicator(); // a note may have come or gone
    });
}

void ListenMenuItem::setListenChecked(bool checked) { action_->setChecked(checked); }

void ListenMenuItem::setListenPollEnabled(bool enabled)
{
    if (enabled)
        pollTimer_.start();
    else
        pollTimer_.stop();
}

void ListenMenuItem::showListenNote(const std::string &text)
{
    window_.showNote(text);
    if (indicator_)
        placeIndicator();
}

// The indicator is made at its first use, beside the hint's label, in its
// font.
void ListenMenuItem::showListenIndicator(const ListenIndicator &indicator)
{
    QLabel *hint = window_.label4();
    if (!indicator_) {
        indicator_ = new QLabel(hint->parentWidget());
        indicator_->setObjectName(QStringLiteral("labelListen"));
        indicator_->setAlignment(hint->alignment());
        indicator_->setFont(hint->font());
        indicator_->setAutoFillBackground(true); // covers the hint beneath
        indicator_->hide();
    }
    QPalette palette = hint->palette();
    if (indicator.warning)
        palette.setColor(QPalette::WindowText, kWarningText);
    indicator_->setPalette(palette);
    indicator_->setText(QString::fromStdString(indicator.text));
    indicator_->setToolTip(QString::fromStdString(indicator.details));
    placeIndicator();
}

// Over the hint, centred where it is, as wide as its text needs; a note
// shows instead while it lasts.
void ListenMenuItem::placeIndicator()
{
    const QLabel *hint = window_.label4();
    const QRect place = hint->geometry();
    const int room = hint->parentWidget()->width();
    const int width = std::min(
        room, std::max(place.width(),
                       indicator_->fontMetrics().horizontalAdvance(indicator_->text()) + 8));
    // Inside the window, however wide the text.
    const int left = std::clamp(place.center().x() - width / 2, 0, room - width);
    indicator_->setGeometry(left, place.top(), width, place.height());
    indicator_->setVisible(!indicator_->text().isEmpty() && !window_.noteShowing());
    indicator_->raise();
}

void ListenMenuItem::warnOfListening(const std::string &line) { window_.warn(line); }

void ListenMenuItem::listenFailed(const std::string &message)
{
    window_.warn(message);
    window_.report(message);
}

} // namespace selvane

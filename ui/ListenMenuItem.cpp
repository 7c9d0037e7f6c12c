#include "ListenMenuItem.h"

#include "fPitchDetector.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>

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
    connect(action_, &QAction::triggered, this, [this] { toggle_.toggle(); });
    connect(&pollTimer_, &QTimer::timeout, this, [this] { toggle_.poll(); });
}

void ListenMenuItem::setListenChecked(bool checked) { action_->setChecked(checked); }

void ListenMenuItem::setListenPollEnabled(bool enabled)
{
    if (enabled)
        pollTimer_.start();
    else
        pollTimer_.stop();
}

void ListenMenuItem::showListenNote(const std::string &text) { window_.showNote(text); }

// The indicator is made at its first use, beside the hint's label, in its
// font; it follows the hint's showing and hiding from then on.
void ListenMenuItem::showListenIndicator(const ListenIndicator &indicator)
{
    QLabel *hint = window_.label4();
    if (!indicator_) {
        indicator_ = new QLabel(hint->parentWidget());
        indicator_->setObjectName(QStringLiteral("labelListen"));
        indicator_->setAlignment(hint->alignment());
        indicator_->setFont(hint->font());
        indicator_->hide();
        hint->installEventFilter(this);
    }
    QPalette palette = hint->palette();
    if (indicator.warning)
        palette.setColor(QPalette::WindowText, kWarningText);
    indicator_->setPalette(palette);
    indicator_->setText(QString::fromStdString(indicator.text));
    indicator_->setToolTip(QString::fromStdString(indicator.details));
    placeIndicator();
}

// Centred where the hint is, as wide as its text needs.
void ListenMenuItem::placeIndicator()
{
    const QLabel *hint = window_.label4();
    const QRect place = hint->geometry();
    const int width =
        std::max(place.width(), indicator_->fontMetrics().horizontalAdvance(indicator_->text()) + 8);
    indicator_->setGeometry(place.center().x() - width / 2, place.top(), width, place.height());
    indicator_->setVisible(!indicator_->text().isEmpty() && hint->isHidden());
    indicator_->raise();
}

bool ListenMenuItem::eventFilter(QObject *watched, QEvent *event)
{
    if (indicator_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeIndicator();
    return QObject::eventFilter(watched, event);
}

void ListenMenuItem::listenFailed(const std::string &message)
{
    window_.warn(message);
    window_.report(message);
}

} // namespace selvane

#include "ListenMenuItem.h"

#include "fPitchDetector.h"

#include <QAction>
#include <QMenu>

namespace selvane {
namespace {

constexpr int kPollMs = 250; // the output is followed within a quarter second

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

void ListenMenuItem::listenFailed(const std::string &message)
{
    window_.warn(message);
    window_.report(message);
}

} // namespace selvane

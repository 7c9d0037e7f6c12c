#pragma once

#include "ListenToggle.h"

#include <QObject>
#include <QTimer>

class QAction;
class QLabel;
class QMenu;

namespace selvane {

class fPitchDetector;

// File › "Listen at 432 Hz": a check item that starts and stops listening in
// the background. While it listens, an indicator (labelListen) covers the
// hint, except while a note shows; its notes take the hint's place, its
// failures a message.
class ListenMenuItem : public QObject, public ListenControls {
    Q_OBJECT
public:
    // Adds the item to `menu`, before `before` (the end when null).
    ListenMenuItem(QMenu *menu, QAction *before, fPitchDetector &window);

    QAction *action() const { return action_; }
    ListenToggle &toggle() { return toggle_; }
    QLabel *indicator() const { return indicator_; }

    // ListenControls
    void setListenChecked(bool checked) override;
    void setListenPollEnabled(bool enabled) override;
    void showListenNote(const std::string &text) override;
    void showListenIndicator(const ListenIndicator &indicator) override;
    void listenFailed(const std::string &message) override;
    void warnOfListening(const std::string &line) override;

private:
    void placeIndicator();

    fPitchDetector &window_;
    QAction *action_;
    QLabel *indicator_ = nullptr; // made with the hint's label, beside it
    QTimer pollTimer_;
    ListenToggle toggle_; // last: stops listening before the timer goes
};

} // namespace selvane

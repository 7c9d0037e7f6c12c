/*
 * Automatically dismisses Qt message boxes in tests. A 10 ms timer polls the active modal widget.
 * Each QMessageBox it finds is recorded once, then clicked with the chosen button on a later
 * event-loop pass.
 */
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

namespace selvane::test {

// Answers every message box that opens while it lives with `button`, and
// keeps what each box said, in order.
class ModalAnswerer {
public:
    explicit ModalAnswerer(QMessageBox::StandardButton button) : button_(button)
    {
        // The lambda captures this, so the answerer must outlive any pending timeouts. Its own
        // QTimer stops with it.
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(10);
    }

    struct Box {
        std::string title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const std::vector<Box> &boxes() const { return boxes_; }

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The property marks a box as already handled. Later polls can still see the same box
        // before the deferred click closes it, and this keeps it from being recorded twice.
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                          box->icon(), box->standardButtons()});
        // The click is deferred with the box as context. If the box is destroyed first, Qt drops
        // the call. A box without the requested button is left open.
        QTimer::singleShot(0, box, [box, button = button_] {
            if (QAbstractButton *chosen = box->button(button))
                chosen->click();
        });
    }

    QMessageBox::StandardButton button_;
    QTimer poll_;
    std::vector<Box> boxes_;
};

} // namespace selvane::test

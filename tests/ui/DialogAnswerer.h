#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace selvane::test {

// Answers every modal dialog of type D that opens while it lives, by
// calling `answer` on it once, from the dialog's own event loop.
template <class D>
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(D *)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(10);
    }

    int answered() const { return answered_; }

private:
    void look()
    {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        ++answered_;
        QTimer::singleShot(0, dialog, [this, dialog] { answer_(dialog); });
    }

    std::function<void(D *)> answer_;
    QTimer poll_;
    int answered_ = 0;
};

} // namespace selvane::test

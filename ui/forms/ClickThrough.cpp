/*
 * Runs a callback when a left click is released over one of a set of listed child controls. The
 * controls let the mouse through, so the hit test is made on the parent's own mouse events
 * instead. onClickThrough creates a filter owned by the parent and installs it there, and the
 * filter keeps the control list and the callback for the parent's lifetime.
 */
#include "ClickThrough.h"

#include <QMouseEvent>

#include <vector>

namespace selvane {
namespace {

class ClickThrough final : public QObject {
public:
    ClickThrough(QWidget *parent, std::initializer_list<QWidget *> controls,
                 std::function<void()> clicked)
        : QObject(parent), parent_(parent), controls_(controls), clicked_(std::move(clicked))
    {
        parent->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent_ || event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        for (QWidget *control : controls_) {
            // Geometry is in parent coordinates, like the event position, and hidden controls are
            // skipped. The first hit runs the callback once, and returning true keeps the release
            // from the parent.
            if (control->isVisible() && control->geometry().contains(mouse->position().toPoint())) {
                clicked_();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *parent_;
    std::vector<QWidget *> controls_;
    std::function<void()> clicked_;
};

} // namespace

void onClickThrough(QWidget *parent, std::initializer_list<QWidget *> controls,
                    std::function<void()> clicked)
{
    new ClickThrough(parent, controls, std::move(clicked));
}

} // namespace selvane

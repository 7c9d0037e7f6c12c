/*
 * The filter is a child of the watched widget, so it lives and dies with it. It catches tooltip
 * requests on that widget and tests the listed controls in list order.
 */
#include "PassThroughToolTips.h"

#include <QHelpEvent>
#include <QToolTip>

#include <vector>

namespace selvane {
namespace {

class PassThroughToolTips final : public QObject {
public:
    PassThroughToolTips(QWidget *parent, std::initializer_list<QWidget *> controls)
        : QObject(parent), parent_(parent), controls_(controls)
    {
        parent->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent_ || event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        for (QWidget *control : controls_) {
            if (!control->isVisible() || control->toolTip().isEmpty() ||
                !control->geometry().contains(help->pos()))
                continue;
            QToolTip::showText(help->globalPos(), control->toolTip(), control);
            // Returning true consumes the request, so the parent's own tooltip does not show.
            return true;
        }
        return false;
    }

private:
    QWidget *parent_;
    std::vector<QWidget *> controls_;
};

} // namespace

void showToolTipsThrough(QWidget *parent, std::initializer_list<QWidget *> controls)
{
    new PassThroughToolTips(parent, controls);
}

} // namespace selvane

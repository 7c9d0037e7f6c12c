#pragma once

#include <QLabel>

namespace selvane {

// A label that reports a click of the left mouse button, for links.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace selvane

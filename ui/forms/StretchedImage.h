#pragma once

#include <QPixmap>
#include <QWidget>

namespace selvane {

// A lightweight picture holder: the picture stretched, without keeping its
// aspect ratio, into the control inside a 1-pixel border. It takes no mouse
// input.
class StretchedImage : public QWidget {
    Q_OBJECT
public:
    StretchedImage(const QPixmap &picture, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace selvane

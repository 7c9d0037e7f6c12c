#pragma once

#include <QColor>
#include <QWidget>

namespace selvane {

// A straight line from (X1, Y1) to (X2, Y2), floats in twips within its
// container, drawn solid with a pen of the given width in pixels. The widget
// covers the line's bounding box only and lets clicks through.
class FormLine : public QWidget {
    Q_OBJECT
public:
    FormLine(int penWidthPx, const QColor &colour, QWidget *container);

    float x1() const { return x1_; }
    float y1() const { return y1_; }
    float x2() const { return x2_; }
    float y2() const { return y2_; }

    void setX1(float twips);
    void setY1(float twips);
    void setX2(float twips);
    void setY2(float twips);
    void setEnds(float x1, float y1, float x2, float y2);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    int penWidth_;
    QColor colour_;
    float x1_ = 0.0f, y1_ = 0.0f, x2_ = 0.0f, y2_ = 0.0f;
};

} // namespace selvane

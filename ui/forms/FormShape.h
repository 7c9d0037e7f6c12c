#pragma once

#include <QWidget>

namespace selvane {

// An opaque rectangle, filled black with a 1-pixel window-text border,
// whose place and size are floats in twips within its container.
class FormShape : public QWidget {
    Q_OBJECT
public:
    explicit FormShape(QWidget *container);

    float left() const { return left_; }
    float top() const { return top_; }
    float widthTwips() const { return width_; }
    float heightTwips() const { return height_; }

    void setLeft(float twips);
    void setTop(float twips);
    void setWidthTwips(float twips);
    void setHeightTwips(float twips);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    float left_ = 0.0f, top_ = 0.0f, width_ = 0.0f, height_ = 0.0f;
};

} // namespace selvane

/*
 * QFrame draws the border, and a private child filling the contents rect paints the background and
 * the picture. resizeEvent keeps that child over the contents rect, so the twips sizes and the
 * drawing area stay in step with the frame.
 */
#include "PictureBox.h"

#include "Twips.h"

#include <QPainter>

namespace selvane {
namespace {

// The drawing area: the background colour, then the picture at (0, 0).
class DrawingArea : public QWidget {
public:
    explicit DrawingArea(QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        setAttribute(Qt::WA_TransparentForMouseEvents); // clicks reach the box
    }

    void setPicture(const QPixmap &picture)
    {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!picture_.isNull())
            QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

} // namespace

PictureBox::PictureBox(Border border, QWidget *parent)
    : QFrame(parent), drawingArea_(new DrawingArea(this))
{
    if (border == Border::FlatSingle) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    }
    // Picture boxes take the focus like the other windowed controls.
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    // Autofill paints the Window role, so the drawing area's background takes the base colour, as
    // a field's does.
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    drawingArea_->setPalette(colours);
}

void PictureBox::setAutoSizedPicture(const QPixmap &picture)
{
    static_cast<DrawingArea *>(drawingArea_)->setPicture(picture);
    // A 100 by 50 picture in a FlatSingle box, frame width 1, gives a 102 by 52 box. The resize
    // calls resizeEvent, which fits the drawing area to the picture.
    resize(picture.deviceIndependentSize().toSize() + QSize(2, 2) * frameWidth());
}

int PictureBox::widthTwips() const { return pixelsToTwips(width()); }
int PictureBox::heightTwips() const { return pixelsToTwips(height()); }
// A 102-pixel FlatSingle box has 100 pixels inside, which gives 1500 twips.
int PictureBox::scaleWidthTwips() const { return pixelsToTwips(contentsRect().width()); }
int PictureBox::scaleHeightTwips() const { return pixelsToTwips(contentsRect().height()); }

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    drawingArea_->setGeometry(contentsRect());
}

} // namespace selvane

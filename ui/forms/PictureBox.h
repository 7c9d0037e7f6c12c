#pragma once

#include <QFrame>
#include <QPixmap>

namespace selvane {

// A bordered child area whose drawing area (inside the border) shows a
// picture at its top-left corner under the shapes and lines placed in it.
// Sizes are read in twips.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Border {
        FlatSingle, // 1 px in the window-text colour
        Sunken3D,   // 2 px three-dimensional, sunken
    };

    PictureBox(Border border, QWidget *parent);

    // The parent of the shapes and lines drawn in this box; it clips them
    // to the drawing area.
    QWidget *drawingArea() const { return drawingArea_; }

    // Shows the picture and sizes the box to it plus its border.
    void setAutoSizedPicture(const QPixmap &picture);

    int widthTwips() const;      // outer, border included
    int heightTwips() const;
    int scaleWidthTwips() const; // the drawing area's
    int scaleHeightTwips() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *drawingArea_;
};

} // namespace selvane

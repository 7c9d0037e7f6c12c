/*
 * Draws a tuning picture in a widget fixed at kScale of the picture's canvas, or a centred,
 * word-wrapped line of text when it holds no picture. setPicture stores both and schedules a
 * repaint, and paintEvent scales the painter before drawTuningPicture draws in canvas units.
 */
#include "TuningPictureView.h"

#include "PictureGeometry.h"
#include "PictureStyle.h"
#include "TuningPicture.h"

#include <QPainter>

namespace selvane {
namespace {

constexpr double kScale = 0.8; // of the picture's canvas

} // namespace

TuningPictureView::TuningPictureView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pictureTuning"));
    // The size is fixed and rounded to whole pixels, so layouts never stretch the view.
    setFixedSize(qRound(picture::kPictureWidth * kScale), qRound(picture::kPictureHeight * kScale));
}

void TuningPictureView::setPicture(std::optional<picture::PictureData> data, QString textWithout)
{
    data_ = std::move(data);
    textWithout_ = std::move(textWithout);
    update();
}

void TuningPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without data the stored text is drawn on the picture's background, 20 px in from each edge.
    if (!data_) {
        painter.fillRect(rect(), picture::kBackground);
        painter.setPen(picture::kText);
        painter.setFont(picture::pictureFont(16));
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                         textWithout_);
        return;
    }
    painter.scale(width() / picture::kPictureWidth, height() / picture::kPictureHeight);
    picture::drawTuningPicture(painter, *data_);
}

} // namespace selvane

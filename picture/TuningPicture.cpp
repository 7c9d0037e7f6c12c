/*
 * Draws the whole picture: the background, the title cut in the middle when too long, the
 * histogram, the numbers panel and the timeline. It works inside a save and restore, so the
 * caller's painter state comes back unchanged. It also supplies the serif font used by every part
 * and the title cleaned of control characters, which the SVG file's title uses as well.
 */
#include "TuningPicture.h"

#include "PictureGeometry.h"
#include "PictureNumbers.h"
#include "PictureParts.h"
#include "PictureStyle.h"

#include <QPainter>

namespace selvane::picture {
namespace {

constexpr int kTitlePixels = 20;
constexpr int kNumberPixels = 15;
constexpr double kLineGap = 8; // px between lines of numbers

// The first line is bold. Each line may wrap, and the next starts kLineGap below the rectangle the
// text really took, so a wrapped line pushes the rest down.
void drawNumbers(QPainter &painter, const PictureData &data)
{
    const QRectF area = numbersArea();
    painter.fillRect(area, kPanel);
    const QRectF text = area.adjusted(12, 10, -12, -10);
    double top = text.top();
    bool first = true;
    for (const std::string &line : pictureNumbers(data)) {
        painter.setFont(pictureFont(kNumberPixels, first));
        const QRectF room(text.left(), top, text.width(), text.bottom() - top);
        QRectF used;
        painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromStdString(line), &used);
        top = used.bottom() + kLineGap;
        first = false;
    }
}

} // namespace

QString pictureTitle(const PictureData &data)
{
    QString title = QString::fromStdString(data.title);
    // Control characters become U+FFFD one for one, so the title keeps its length.
    for (QChar &c : title)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return title;
}

QFont pictureFont(int pixels, bool bold)
{
    QFont font;
    // As the windows' captions: Constantia, else its look-alike Caladea,
    // else DejaVu Serif.
    font.setFamilies({QStringLiteral("Constantia"), QStringLiteral("Caladea"),
                      QStringLiteral("DejaVu Serif")});
    // The serif hint picks a serif when none of the named families is installed.
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void drawTuningPicture(QPainter &painter, const PictureData &data)
{
    // The painter's state is saved here and restored at the end, so the pens, fonts and hints set
    // below do not leak to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, kPictureWidth, kPictureHeight), kBackground);
    painter.setPen(kText);
    painter.setFont(pictureFont(kTitlePixels, true));
    // Eliding in the middle to the box's 860 px keeps both the start and the end of a long file
    // name.
    painter.drawText(QRectF(20, 12, kPictureWidth - 40, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(pictureTitle(data),
                                                      Qt::ElideMiddle, kPictureWidth - 40));
    drawHistogram(painter, data);
    // drawHistogram leaves its axis pen set, and drawNumbers writes with whatever pen is current,
    // so the text colour is set again here.
    painter.setPen(kText);
    drawNumbers(painter, data);
    drawTimeline(painter, data);
    painter.restore();
}

} // namespace selvane::picture

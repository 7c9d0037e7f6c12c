#include "Fonts.h"

#include <QStringList>

namespace selvane {

QFont constantiaFont(double points, QFont::Weight weight)
{
    QFont font;
    // Caladea shares the proportions of Constantia's sister face Cambria, so
    // the captions fit the controls sized for Constantia; condensed DejaVu
    // Serif is the last resort.
    font.setFamilies({QStringLiteral("Constantia"), QStringLiteral("Caladea"),
                      QStringLiteral("DejaVu Serif Condensed")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace selvane

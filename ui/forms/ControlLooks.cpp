#include "ControlLooks.h"

namespace selvane {

void setUpLabel(QLabel *label, const QString &caption, Qt::Alignment alignment, LabelBack back)
{
    label->setText(caption);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(true);
    label->setAutoFillBackground(back == LabelBack::Opaque);
    label->setBackgroundRole(QPalette::Button);
}

void setTextColour(QWidget *control, const QColor &colour)
{
    QPalette colours = control->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, colour);
    control->setPalette(colours);
}

} // namespace selvane

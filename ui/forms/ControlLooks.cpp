/*
 * Shared looks for labels, text colours and combo box drop-downs. Each helper copies a palette,
 * changes some roles and sets it back, so other roles keep their values.
 */
#include "ControlLooks.h"

#include <QAbstractItemView>
#include <QProxyStyle>

namespace selvane {
namespace {

class DropDownBelowStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override
    {
        // A zero answer makes the list drop down below the box instead of over its current item.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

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

void setDropDownLook(QComboBox *list)
{
    // The style is parented to the list, so it is deleted with it; each list gets its own.
    auto *style = new DropDownBelowStyle;
    style->setParent(list);
    list->setStyle(style);
    QPalette colours = list->palette();
    // Selected items show text and base swapped, read from the list's palette, so this must run
    // after the list's own colours are set.
    colours.setColor(QPalette::Highlight, colours.color(QPalette::Text));
    colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Base));
    list->view()->setPalette(colours);
}

} // namespace selvane

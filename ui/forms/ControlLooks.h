#pragma once

#include <QColor>
#include <QComboBox>
#include <QLabel>

namespace selvane {

enum class LabelBack { Opaque, Transparent };

// A label's caption from the top, wrapped at word boundaries, on the
// button-face colour when opaque.
void setUpLabel(QLabel *label, const QString &caption, Qt::Alignment alignment, LabelBack back);

// The text colour of any control kind: labels, fields, lists, buttons.
void setTextColour(QWidget *control, const QColor &colour);

// A drop-down list whose list opens below the field, in the field's colours
// (some styles open it over the field, in the desktop's colours). Call it
// after the field's colours are set.
void setDropDownLook(QComboBox *list);

} // namespace selvane

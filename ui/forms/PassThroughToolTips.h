#pragma once

#include <QWidget>

#include <initializer_list>

namespace selvane {

// Pictures that let the mouse through (disabled images) never receive hover
// events, so Qt never shows their tooltips: a tooltip request lands on the
// control underneath. This filter, installed on `parent`, answers such a
// request with the tooltip of the first of `controls` that is visible, has
// a tooltip and lies under the mouse. The filter belongs to `parent`.
void showToolTipsThrough(QWidget *parent, std::initializer_list<QWidget *> controls);

} // namespace selvane

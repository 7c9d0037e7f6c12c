#pragma once

#include <QWidget>

#include <functional>
#include <initializer_list>

namespace selvane {

// Pictures that let the mouse through (disabled images) never see a click:
// it lands on the control underneath. This filter, installed on `parent`,
// runs `clicked` on a left click over any of `controls` that is visible.
// The filter belongs to `parent`.
void onClickThrough(QWidget *parent, std::initializer_list<QWidget *> controls,
                    std::function<void()> clicked);

} // namespace selvane

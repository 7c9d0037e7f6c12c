#pragma once

#include <QFont>

namespace selvane {

// "Constantia" at the given size, or a free serif of similar width where
// Constantia is not installed.
QFont constantiaFont(double points, QFont::Weight weight);

} // namespace selvane

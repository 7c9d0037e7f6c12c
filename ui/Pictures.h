#pragma once

#include <QPixmap>

namespace selvane {

// A picture of the program's resource (prefix "/pictures"), by file name,
// e.g. "vu_dial.png".
QPixmap picture(const char *fileName);

} // namespace selvane

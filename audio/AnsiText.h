#pragma once

#include <string>

namespace selvane {

// Copies a name the engine hands out (8-bit, zero-terminated, owned by the
// engine; UTF-8 here) into a program string, byte for byte. A null pointer
// gives the empty string. The window turns it into a QString with
// QString::fromLocal8Bit.
std::string ansiToString(const char *text);

} // namespace selvane

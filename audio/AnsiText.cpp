/*
 * Wraps engine-returned C strings as program strings without any conversion.
 */
#include "AnsiText.h"

namespace selvane {

std::string ansiToString(const char *text) { return text ? std::string(text) : std::string(); }

} // namespace selvane

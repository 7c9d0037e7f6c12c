#pragma once

#include <string>
#include <system_error>

namespace selvane {

// The system's words for an errno value, e.g. "No such file or directory".
// Safe on any thread, unlike std::strerror, whose buffer the next call on
// another thread may overwrite.
inline std::string systemErrorText(int error) { return std::generic_category().message(error); }

} // namespace selvane

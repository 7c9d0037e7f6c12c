#pragma once

#include <filesystem>

namespace selvane {

// The absolute folder of the running program file (from /proc/self/exe),
// empty when it cannot be found.
std::filesystem::path programFolder();

} // namespace selvane

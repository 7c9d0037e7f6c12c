#pragma once

#include <optional>
#include <ostream>

namespace selvane {

// `selvane --help` and `selvane --version`: writes the text to `out` and
// gives the exit status, so the program ends before any window or sound
// server connection is made. Empty for any other command line, which is
// left to Qt (its own options such as -platform).
std::optional<int> answerInformationOptions(int argc, const char *const *argv, std::ostream &out);

} // namespace selvane

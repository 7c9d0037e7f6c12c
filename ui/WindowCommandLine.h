#pragma once

#include <filesystem>
#include <ostream>
#include <variant>
#include <vector>

namespace selvane {

struct WindowArguments {
    // Audio files and folders to check once the window is up, in the order
    // given; relative ones are made absolute before start-up changes the
    // current folder.
    std::vector<std::filesystem::path> paths;
};

// `selvane [OPTION]... [FILE]...`. --help and --version write their text to
// `out` and give status 0, an unknown option writes a usage error to `err`
// and gives status 2, so the program ends before any window or sound server
// connection is made. Qt's own options (such as -platform offscreen) are
// passed over, left to Qt; everything else, and all after "--", is a path.
std::variant<WindowArguments, int> parseWindowArguments(int argc, const char *const *argv,
                                                        std::ostream &out, std::ostream &err);

} // namespace selvane

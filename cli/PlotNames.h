#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace selvane::cli {

// The file names of the pictures in the plot folder: the input's name
// without its extension, made safe, then ".tuning.svg" (or ".png"); a name
// this run has already given, in any letter case, gets "-2", "-3", ...
// A name is always one plain file name: no folder, no leading dot.
class PlotNames {
public:
    explicit PlotNames(std::string extension) : extension_(std::move(extension)) {}

    std::string next(const std::filesystem::path &input);

private:
    std::string extension_; // without the dot
    std::set<std::string> given_; // lower case
};

// The input's name without its extension as a safe file name: letters,
// digits, spaces, "-", "_", "." and whole UTF-8 characters kept, anything
// else "_", no dot or space at either end, at most 200 bytes; "audio" when
// nothing is left.
std::string safeStem(const std::filesystem::path &input);

} // namespace selvane::cli

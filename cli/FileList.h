#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace selvane::cli {

// The paths of a list such as `find` writes: one per line, or each ended by
// a NUL character when `nulSeparated` (find -print0), the only form that
// holds every file name. Empty entries are passed over; in lines, a
// trailing carriage return is kept (it may be part of a name).
std::vector<std::filesystem::path> readFileList(std::istream &in, bool nulSeparated);

// The same from the file `source` ("-": standard input). Empty with
// *error set when the file cannot be read.
std::vector<std::filesystem::path> readFileList(const std::string &source, bool nulSeparated,
                                                std::string *error);

} // namespace selvane::cli

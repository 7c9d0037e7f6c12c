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
// trailing carriage return is kept (it may be part of a name). An entry
// longer than any path can be (PATH_MAX bytes), a NUL character in a list
// of lines, or as many empty entries in a row, is no list of paths: the
// reading stops there, before holding more than one path's bytes, with
// *error set.
std::vector<std::filesystem::path> readFileList(std::istream &in, bool nulSeparated,
                                                std::string *error);

// The same from the file `source` ("-": standard input). Empty with
// *error set when the file cannot be read.
std::vector<std::filesystem::path> readFileList(const std::string &source, bool nulSeparated,
                                                std::string *error);

} // namespace selvane::cli

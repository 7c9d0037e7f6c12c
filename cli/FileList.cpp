#include "FileList.h"

#include "ErrorText.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <iostream>

namespace selvane::cli {
namespace {

// Reads one entry up to `end` into `entry`, at most PATH_MAX - 1 bytes (a
// path and its terminating NUL fit in PATH_MAX). Returns false at the end
// of the input with nothing read; sets *error and returns false for an
// entry that is no path.
bool readEntry(std::istream &in, char end, std::string &entry, std::string *error)
{
    entry.clear();
    for (std::istream::int_type c; (c = in.get()) != std::istream::traits_type::eof();) {
        if (c == end)
            return true;
        if (c == '\0') {
            *error = "a NUL character in a list of lines; -0 reads lists ended by NUL";
            return false;
        }
        if (entry.size() + 1 >= PATH_MAX) {
            *error = "an entry longer than a path can be (" + std::to_string(PATH_MAX - 1) +
                     " bytes)";
            return false;
        }
        entry.push_back(static_cast<char>(c));
    }
    return !entry.empty();
}

} // namespace

std::vector<std::filesystem::path> readFileList(std::istream &in, bool nulSeparated,
                                                std::string *error)
{
    std::vector<std::filesystem::path> paths;
    // A run of empty entries longer than a path is no list either
    // (/dev/zero read with -0), and would otherwise be read forever.
    size_t emptyInARow = 0;
    for (std::string entry; readEntry(in, nulSeparated ? '\0' : '\n', entry, error);) {
        if (!entry.empty()) {
            paths.emplace_back(entry);
            emptyInARow = 0;
        } else if (++emptyInARow >= PATH_MAX) {
            *error = "more than " + std::to_string(PATH_MAX - 1) + " empty entries in a row";
            break;
        }
    }
    if (!error->empty())
        return {};
    return paths;
}

std::vector<std::filesystem::path> readFileList(const std::string &source, bool nulSeparated,
                                                std::string *error)
{
    const std::string name = source == "-" ? "standard input" : source;
    std::ifstream file;
    if (source != "-") {
        file.open(source, std::ios::binary);
        if (!file) {
            *error = "cannot read " + source + ": " + systemErrorText(errno);
            return {};
        }
    }
    std::istream &in = source == "-" ? std::cin : file;
    auto paths = readFileList(in, nulSeparated, error);
    if (!error->empty()) {
        *error = "--files-from " + name + ": " + *error;
        return {};
    }
    if (in.bad()) {
        *error = "reading " + name + " failed";
        return {};
    }
    return paths;
}

} // namespace selvane::cli

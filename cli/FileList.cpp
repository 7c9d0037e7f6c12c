/*
 * Reads a list of paths from a stream, a file or standard input, split at newlines or at NUL
 * characters, and drops empty entries; the file form reports a failed read through *error.
 */
#include "FileList.h"

#include "ErrorText.h"

#include <cerrno>
#include <fstream>
#include <iostream>

namespace selvane::cli {

std::vector<std::filesystem::path> readFileList(std::istream &in, bool nulSeparated)
{
    std::vector<std::filesystem::path> paths;
    // A final entry without a separator is still read, because getline returns it before reaching
    // end of input.
    for (std::string entry; std::getline(in, entry, nulSeparated ? '\0' : '\n');) {
        if (!entry.empty())
            paths.emplace_back(std::move(entry));
    }
    return paths;
}

std::vector<std::filesystem::path> readFileList(const std::string &source, bool nulSeparated,
                                                std::string *error)
{
    if (source == "-") {
        auto paths = readFileList(std::cin, nulSeparated);
        // A read failure on standard input still returns the paths read so far.
        if (std::cin.bad())
            *error = "cannot read standard input";
        return paths;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        *error = "cannot read " + source + ": " + systemErrorText(errno);
        return {};
    }
    auto paths = readFileList(in, nulSeparated);
    // A file that fails partway returns nothing, so a partial list is never used.
    if (in.bad()) {
        *error = "reading " + source + " failed";
        return {};
    }
    return paths;
}

} // namespace selvane::cli

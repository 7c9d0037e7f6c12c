/*
 * Remembers the inputs of a run by normalised path and, when stat succeeds, by device and inode
 * number. inputAt checks an output path against the paths first and then against the inodes.
 * inputAtDescriptor checks an open descriptor by inode only.
 */
#include "InputIdentity.h"

#include "ByteSource.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::analysis {

namespace fs = std::filesystem;

fs::path comparablePath(const fs::path &path)
{
    std::error_code ignored;
    // Errors are ignored; when weakly_canonical fails it gives an empty path, and the fallback
    // then normalises the absolute path lexically.
    fs::path full = fs::weakly_canonical(path, ignored);
    if (full.empty())
        full = fs::absolute(path, ignored).lexically_normal();
    // "out/" names the folder "out": no empty last part to compare.
    return full.has_filename() ? full : full.parent_path();
}

bool isWithin(const fs::path &inner, const fs::path &outer)
{
    // The comparison is by path component, so outer /a/b and inner /a/bc differ at "b" against
    // "bc" and give false, unlike a string prefix.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

void InputSet::add(const fs::path &input)
{
    byPath_.emplace(comparablePath(input), input);
    struct stat info {};
    // "-" names no file, so standard input is looked up through its descriptor.
    const int status = isStandardInput(input) ? ::fstat(STDIN_FILENO, &info)
                                              : ::stat(input.c_str(), &info);
    // An input that cannot be stat'ed is recorded by path only.
    if (status == 0)
        byInode_.emplace(std::pair{info.st_dev, info.st_ino}, input);
}

const fs::path *InputSet::inputAt(const fs::path &output) const
{
    if (auto found = byPath_.find(comparablePath(output)); found != byPath_.end())
        return &found->second;
    struct stat info {};
    // An output that does not exist yet cannot share an inode with any input.
    if (::stat(output.c_str(), &info) != 0)
        return nullptr;
    auto found = byInode_.find({info.st_dev, info.st_ino});
    return found != byInode_.end() ? &found->second : nullptr;
}

const fs::path *InputSet::inputAtDescriptor(int fd) const
{
    struct stat info {};
    // Pipes, terminals and other non-regular files never match.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    auto found = byInode_.find({info.st_dev, info.st_ino});
    return found != byInode_.end() ? &found->second : nullptr;
}

} // namespace selvane::analysis

#pragma once

#include <filesystem>
#include <map>
#include <utility>

#include <sys/types.h>

namespace selvane::analysis {

// A path as comparisons between paths need it: absolute, links and ".."
// resolved as far as the path exists, without a trailing "/".
std::filesystem::path comparablePath(const std::filesystem::path &path);

// Whether `inner` lies below `outer` (both comparable), or is it.
bool isWithin(const std::filesystem::path &inner, const std::filesystem::path &outer);

// The files a run reads, so that no file it writes is one of them: the same
// file whether named by the same path, through a link, or as another name
// of the same inode (a hard link, a bind mount).
class InputSet {
public:
    void add(const std::filesystem::path &input);

    // The input that writing to `output` would overwrite, or nullptr.
    const std::filesystem::path *inputAt(const std::filesystem::path &output) const;

    // The same for a file already open (standard output sent to a file).
    const std::filesystem::path *inputAtDescriptor(int fd) const;

private:
    std::map<std::filesystem::path, std::filesystem::path> byPath_;
    std::map<std::pair<dev_t, ino_t>, std::filesystem::path> byInode_;
};

} // namespace selvane::analysis

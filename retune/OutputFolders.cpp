/*
 * Keeps a process-wide record of the folders this process created for outputs, so cleanup removes
 * only those and never one that already existed. makeOutputFolders walks the normalised path from
 * the top down, creating each missing level and recording it, and on failure removes the levels it
 * made in that call. madeFoldersAt and removeMadeFolders walk upwards from a folder for as long as
 * each level is in the record. The set has no lock of its own, so callers hold outputFoldersLock()
 * around all three.
 */
#include "OutputFolders.h"

#include "ErrorText.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace selvane::retune {
namespace {

namespace fs = std::filesystem;

// Guarded by outputFoldersLock().
std::set<fs::path> &madeFolders()
{
    static std::set<fs::path> folders;
    return folders;
}

// One spelling per folder: "out/./album/" and "out/album" are the same.
fs::path keyOf(const fs::path &folder)
{
    // Insert and lookup must spell a folder the same way for the set to match. For example,
    // "out/./album/" normalises to "out/album/", whose filename is empty, so the parent step gives
    // "out/album"; a bare root has no relative path and is kept as it is.
    fs::path key = folder.lexically_normal();
    if (!key.has_filename() && key.has_relative_path())
        key = key.parent_path();
    return key;
}

[[nodiscard]] RetuneFailure folderFailure(const fs::path &folder, int error)
{
    return {RetuneFailureReason::CannotWrite,
            "cannot make the folder " + folder.string() + ": " + systemErrorText(error)};
}

} // namespace

std::mutex &outputFoldersLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<RetuneFailure> makeOutputFolders(const fs::path &folder)
{
    std::vector<fs::path> made;
    auto fail = [&](const fs::path &where, int error) {
        // Removes only the folders made in this call, deepest first, so that each one is empty
        // when rmdir reaches it.
        for (auto place = made.rbegin(); place != made.rend(); ++place) {
            ::rmdir(place->c_str());
            madeFolders().erase(*place);
        }
        return folderFailure(where, error);
    };
    fs::path prefix;
    for (const fs::path &part : keyOf(folder)) {
        prefix /= part;
        // A leading "." or root adds no folder to make; for example, the walk through "/a/b"
        // starts at "/".
        if (part == "." || part == prefix.root_path())
            continue;
        if (::mkdir(prefix.c_str(), 0777) == 0) {
            madeFolders().insert(prefix);
            made.push_back(prefix);
            continue;
        }
        // Saved at once, because the stat call below may overwrite errno.
        const int error = errno;
        struct stat status {};
        if (error != EEXIST)
            return fail(prefix, error);
        if (::stat(prefix.c_str(), &status) != 0)
            return fail(prefix, errno);
        // A file standing where a folder is needed fails as ENOTDIR.
        if (!S_ISDIR(status.st_mode))
            return fail(prefix, ENOTDIR);
    }
    return std::nullopt;
}

int madeFoldersAt(const fs::path &folder)
{
    int count = 0;
    // Counts only an unbroken run. If "out" existed and "out/a" and "out/a/b" were made here,
    // "out/a/b" gives 2.
    for (fs::path key = keyOf(folder); madeFolders().count(key); key = key.parent_path())
        ++count;
    return count;
}

void removeMadeFolders(const fs::path &folder)
{
    for (fs::path key = keyOf(folder); madeFolders().count(key); key = key.parent_path()) {
        // rmdir refuses a folder that is not empty; the walk stops there, so that folder and those
        // above it stay recorded.
        if (::rmdir(key.c_str()) != 0)
            return;
        madeFolders().erase(key);
    }
}

} // namespace selvane::retune

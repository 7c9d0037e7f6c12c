#include "TrustedFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <memory>

namespace selvane {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

std::string userName(uid_t user)
{
    const passwd *entry = ::getpwuid(user);
    return entry ? entry->pw_name : "number " + std::to_string(user);
}

std::string modeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The path with every link resolved, or empty with the reason.
fs::path resolved(const fs::path &path, std::string &reason)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real)
        reason = std::string("cannot find it: ") + std::generic_category().message(errno);
    return real ? fs::path(real.get()) : fs::path();
}

// Whether the entry described by `status` is the user's or root's alone.
// `what` names it in the reason: "it", or "its folder /x".
std::string ownProblem(const struct stat &status, const std::string &what)
{
    if (!trustedOwner(status.st_uid))
        return what + " belongs to user " + userName(status.st_uid) + ", who may change it";
    if (status.st_mode & kOthersMayWrite)
        return "users other than you and root may write " +
               std::string(S_ISDIR(status.st_mode) ? "into " : "") + what + " (mode " +
               modeText(status.st_mode) + ")";
    return {};
}

// The folders above `entry` (resolved, described by `status`), up to the
// root. The first of them may be written by others only when `stickyOk`
// and it is sticky; those above it only when they are sticky.
std::string foldersAbove(fs::path entry, struct stat status, bool stickyOk, bool holdsFile)
{
    for (fs::path folder = entry.parent_path();; folder = folder.parent_path()) {
        struct stat above {};
        if (::lstat(folder.c_str(), &above) != 0 || !S_ISDIR(above.st_mode))
            return "cannot look at the folder " + folder.string();
        const std::string what = holdsFile ? "its folder " + folder.string()
                                           : "the folder " + folder.string() + " above it";
        // Others may write into a sticky folder, but not rename or remove
        // an entry of the user's or root's there.
        const bool guarded = stickyOk && (above.st_mode & S_ISVTX) && trustedOwner(status.st_uid);
        if (!guarded || !trustedOwner(above.st_uid))
            if (std::string problem = ownProblem(above, what); !problem.empty())
                return problem;
        if (folder == folder.parent_path())
            return {};
        entry = folder;
        status = above;
        stickyOk = true;
        holdsFile = false;
    }
}

} // namespace

std::string untrustedFileReason(const fs::path &path)
{
    std::string reason;
    const fs::path file = resolved(path, reason);
    if (file.empty())
        return reason;
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0)
        return std::string("cannot look at it: ") + std::generic_category().message(errno);
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file";
    if (std::string problem = ownProblem(status, "it"); !problem.empty())
        return problem;
    return foldersAbove(file, status, false, true);
}

std::string untrustedFolderReason(const fs::path &path)
{
    std::string reason;
    const fs::path folder = resolved(path, reason);
    if (folder.empty())
        return reason;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return "it is not a folder";
    if (std::string problem = ownProblem(status, "it"); !problem.empty())
        return problem;
    return foldersAbove(folder, status, true, false);
}

} // namespace selvane

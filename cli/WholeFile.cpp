/*
 * Writes a file whole through a hidden temporary file beside it, which is then renamed onto the
 * target. It can also check beforehand whether a target could be written at all.
 */
#include "WholeFile.h"

#include "ErrorText.h"
#include "OutcomeText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace selvane::cli {
namespace {

namespace fs = std::filesystem;

std::string cannotWrite(const fs::path &target, int error)
{
    return "cannot write " + analysis::printablePath(target) + ": " + systemErrorText(error);
}

bool writeAll(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

fs::path folderOf(const fs::path &target)
{
    // A bare name such as "out.csv" has no parent, and "." makes the folder checks and the
    // temporary file refer to the current folder.
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

} // namespace

std::optional<std::string> writeWholeFile(const fs::path &target, const std::string &bytes)
{
    const fs::path folder = folderOf(target);
    const std::string name = target.filename().string();
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder / ("." + name + "." + std::to_string(getpid()) + "-" +
                              std::to_string(attempt) + ".part");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Gives up after 101 names already taken, or at once on any other open error.
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return cannotWrite(target, errno);
    }
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    // On a failed close or write the temporary file is removed, and the target is left as it was.
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return cannotWrite(target, error);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return cannotWrite(target, error);
    }
    return std::nullopt;
}

std::optional<std::string> refuseUnwritable(const fs::path &target)
{
    std::error_code error;
    // A folder at the target name is reported as EISDIR.
    if (fs::is_directory(target, error))
        return cannotWrite(target, EISDIR);
    const fs::path folder = folderOf(target);
    // ENOENT when the folder does not exist, ENOTDIR when something other than a folder holds its
    // name.
    if (!fs::is_directory(folder, error))
        return cannotWrite(target, fs::exists(folder, error) ? ENOTDIR : ENOENT);
    // The temporary file and the rename need write and search permission on the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return cannotWrite(target, errno);
    return std::nullopt;
}

} // namespace selvane::cli

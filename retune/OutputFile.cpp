#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::retune {
namespace {

// The process's file creation mask, read without changing it (umask()
// would change it for every thread for a moment).
mode_t creationMask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

RetuneFailure writeFailure(const std::filesystem::path &path, int error)
{
    return {"cannot write", path.string() + ": " + std::strerror(error)};
}

// Renames without replacing an existing file, atomically where the file
// system can (else by a hard link, which is just as exclusive).
int renameNoReplace(const std::filesystem::path &from, const std::filesystem::path &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::variant<std::unique_ptr<OutputFile>, RetuneFailure>
OutputFile::create(const std::filesystem::path &finalPath)
{
    // ".song.432.XXXXXX.flac": hidden while written, its extension kept.
    const std::string extension = finalPath.extension().string();
    std::string pattern =
        (finalPath.parent_path() / ("." + finalPath.stem().string() + ".XXXXXX" + extension))
            .string();
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0)
        return writeFailure(finalPath, errno);
    return std::unique_ptr<OutputFile>(new OutputFile(fd, pattern, finalPath));
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

std::optional<RetuneFailure> OutputFile::commit(bool replace)
{
    // mkstemp made it private to the owner; a new file takes the usual mode.
    if (::fchmod(fd_, 0666 & ~creationMask()) != 0 || ::fdatasync(fd_) != 0)
        return writeFailure(final_, errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return writeFailure(final_, errno);
    const int error = replace ? (std::rename(temporary_.c_str(), final_.c_str()) == 0 ? 0 : errno)
                              : renameNoReplace(temporary_, final_);
    if (error == EEXIST)
        return existsFailure(final_);
    if (error != 0)
        return writeFailure(final_, error);
    committed_ = true;
    return std::nullopt;
}

RetuneFailure existsFailure(const std::filesystem::path &path)
{
    return {"exists", path.string() + " already exists; --force replaces it"};
}

} // namespace selvane::retune

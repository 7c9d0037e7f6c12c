/*
 * Opens an input as a ByteSource and reads it. A path is opened as a regular file whose size is
 * known and which can seek. Standard input becomes a file source when it is redirected from a
 * regular file. Otherwise it becomes a stream source that cannot seek, or it is refused when it is
 * a terminal. Bytes already in memory are read by position. File and stream reads share readSome,
 * and every error comes back as -errno or a Failure.
 */
#include "ByteSource.h"

#include "ErrorText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::analysis {
namespace {

Failure openFailure(int error)
{
    // A missing file and a path through a non-folder both count as Missing; any other errno, such
    // as EACCES, is Unreadable with the system's text.
    if (error == ENOENT || error == ENOTDIR)
        return {FailureReason::Missing, "no such file"};
    return {FailureReason::Unreadable, systemErrorText(error)};
}

// Up to `size` bytes from fd, read again when a signal interrupts; the byte
// count, 0 at the end, or -errno.
int readSome(int fd, uint8_t *buffer, int size)
{
    // Only EINTR repeats the read; any other error returns at once, before a later call can change
    // errno.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(size));
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR)
            return -errno;
    }
}

} // namespace

std::variant<std::unique_ptr<FileByteSource>, Failure>
FileByteSource::open(const std::filesystem::path &path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return openFailure(errno);
    // From here adopt owns the descriptor and closes it on every failure.
    return adopt(fd);
}

std::variant<std::unique_ptr<FileByteSource>, Failure> FileByteSource::adopt(int fd)
{
    struct stat info {};
    // info starts zeroed, so when fstat itself fails S_ISDIR sees mode 0 and the message is "not a
    // regular file".
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return Failure{FailureReason::Unreadable, folder ? "is a folder" : "not a regular file"};
    }
    // An empty file is refused here, so a source that opens always has at least one byte.
    if (info.st_size == 0) {
        ::close(fd);
        return Failure{FailureReason::Empty, "the file is empty"};
    }
    // The size is taken once; size() keeps reporting it even if the file changes afterwards.
    return std::unique_ptr<FileByteSource>(new FileByteSource(fd, info.st_size));
}

FileByteSource::~FileByteSource()
{
    ::close(fd_);
}

int FileByteSource::read(uint8_t *buffer, int size)
{
    return readSome(fd_, buffer, size);
}

int64_t FileByteSource::seek(int64_t offset, int whence)
{
    const off_t position = ::lseek(fd_, offset, whence);
    // lseek reports failure as -1; turning it into -errno keeps the ByteSource contract.
    return position < 0 ? -errno : position;
}

StreamByteSource::~StreamByteSource()
{
    ::close(fd_);
}

int StreamByteSource::read(uint8_t *buffer, int size)
{
    return readSome(fd_, buffer, size);
}

int64_t StreamByteSource::seek(int64_t, int)
{
    // A pipe or socket cannot seek; ESPIPE is what lseek itself reports for one.
    return -ESPIPE;
}

bool isStandardInput(const std::filesystem::path &path)
{
    return path == "-" || path == "/dev/stdin";
}

std::variant<std::unique_ptr<ByteSource>, Failure> openInput(const std::filesystem::path &path)
{
    if (!isStandardInput(path)) {
        auto file = FileByteSource::open(path);
        if (auto *failure = std::get_if<Failure>(&file))
            return *failure;
        return std::move(std::get<std::unique_ptr<FileByteSource>>(file));
    }
    // A copy of the descriptor, so that the source may close its own.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return openFailure(errno);
    struct stat info {};
    // Standard input redirected from a regular file is seekable and has a known size, so it is
    // read as a file; adopt takes over the duplicate.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        auto file = FileByteSource::adopt(fd);
        if (auto *failure = std::get_if<Failure>(&file))
            return *failure;
        return std::move(std::get<std::unique_ptr<FileByteSource>>(file));
    }
    // A terminal would wait for typed input, so it is refused.
    if (::isatty(fd)) {
        ::close(fd);
        return Failure{FailureReason::Unreadable, "standard input is a terminal, not audio"};
    }
    return std::make_unique<StreamByteSource>(fd);
}

int MemoryByteSource::read(uint8_t *buffer, int size)
{
    const int64_t left = this->size() - position_;
    // Example: size 10, position 8, a request for 4 gives left 2 and count 2; at the end left is 0
    // and the result 0 marks the end.
    const int count = static_cast<int>(std::clamp<int64_t>(left, 0, size));
    if (count > 0)
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t MemoryByteSource::seek(int64_t offset, int whence)
{
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = position_;
    else if (whence == SEEK_END)
        base = size();
    else if (whence != SEEK_SET)
        return -EINVAL;
    // Targets outside 0..size are refused; the comparison cannot overflow.
    if (offset < -base || offset > size() - base)
        return -EINVAL;
    // Example: size 100, SEEK_END with offset -30 gives base 100 and position 70; offset +1 would
    // be refused.
    position_ = base + offset;
    return position_;
}

} // namespace selvane::analysis

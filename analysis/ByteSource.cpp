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
    if (error == ENOENT || error == ENOTDIR)
        return {FailureReason::Missing, "no such file"};
    return {FailureReason::Unreadable, systemErrorText(error)};
}

} // namespace

std::variant<std::unique_ptr<FileByteSource>, Failure>
FileByteSource::open(const std::filesystem::path &path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return openFailure(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return Failure{FailureReason::Unreadable, folder ? "is a folder" : "not a regular file"};
    }
    if (info.st_size == 0) {
        ::close(fd);
        return Failure{FailureReason::Empty, "the file is empty"};
    }
    return std::unique_ptr<FileByteSource>(new FileByteSource(fd, info.st_size));
}

FileByteSource::~FileByteSource()
{
    ::close(fd_);
}

int FileByteSource::read(uint8_t *buffer, int size)
{
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(size));
        if (got >= 0)
            return static_cast<int>(got);
        if (errno != EINTR)
            return -errno;
    }
}

int64_t FileByteSource::seek(int64_t offset, int whence)
{
    const off_t position = ::lseek(fd_, offset, whence);
    return position < 0 ? -errno : position;
}

int MemoryByteSource::read(uint8_t *buffer, int size)
{
    const int64_t left = this->size() - position_;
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
    position_ = base + offset;
    return position_;
}

} // namespace selvane::analysis

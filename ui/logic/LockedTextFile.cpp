/*
 * Opens a line file shared between processes under an exclusive flock, reopening it when another
 * process renamed a new file over the path in the meantime. The file offers reads by offset,
 * appends that are undone on failure, and whole-file replacement through a uniquely named
 * temporary. open() is the only way to get an object; it records size, device and inode, and
 * append and replace refresh them after writing. Temporaries share the prefix name.tmp-, which is
 * how open() finds the ones a killed process left. Every failure comes back as message text, not
 * as an exception.
 */
#include "LockedTextFile.h"

#include "ErrorText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

namespace selvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long open() sleeps between tries of the non-blocking lock.
constexpr auto kLockPoll = std::chrono::milliseconds(5);
// Chunk size for the backward scan in tailStart and the forward count in lineBreaks.
constexpr size_t kBlockBytes = 65536;

// Loops until every byte is written and retries on EINTR; a write of zero bytes sets no errno, so
// it is reported as ENOSPC.
std::optional<std::string> writeAll(int fd, const std::string &text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return systemErrorText(wrote < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(wrote);
    }
    return std::nullopt;
}

// Positioned reads with the same retry rule; reaching end of file before `count` bytes counts as a
// failure.
bool readAt(int fd, char *into, size_t count, off_t at)
{
    for (size_t done = 0; done < count;) {
        const ssize_t got = ::pread(fd, into + done, count - done, at + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Sixteen lowercase hex digits from 8 random bytes; if getrandom does not deliver all 8, the
// steady clock's tick count fills them instead.
std::string randomSuffix()
{
    unsigned char bytes[8];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const auto now = static_cast<unsigned long long>(Clock::now().time_since_epoch().count());
        std::memcpy(bytes, &now, sizeof bytes);
    }
    std::string text;
    for (unsigned char byte : bytes) {
        constexpr char kDigits[] = "0123456789abcdef";
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// A temporary file that is removed unless it was put in its place.
class Temporary {
public:
    Temporary(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    Temporary(const Temporary &) = delete;
    // Unless keep() was called, the file is unlinked and its descriptor closed, so every early
    // return in replace or writeNewFile removes it.
    ~Temporary()
    {
        if (fd_ >= 0) {
            ::unlink(path_.c_str());
            ::close(fd_);
        }
    }
    const fs::path &path() const { return path_; }
    int fd() const { return fd_; }
    // Hands over the descriptor and disarms the destructor.
    int keep() { return std::exchange(fd_, -1); }

private:
    fs::path path_;
    int fd_;
};

int createExclusive(const fs::path &path)
{
    // O_EXCL fails with EEXIST when the name exists, and O_NOFOLLOW refuses a link as the last
    // component; the mode is 0600.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Temporaries only exist while their maker holds the lock, so those found
// by the holder are left over from a process that was killed.
void removeLeftovers(const fs::path &folder, const std::string &prefix)
{
    // An error opening or advancing the directory ends the sweep without a report.
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().starts_with(prefix))
            ::unlink(entry->path().c_str()); // a link goes, never what it names
}

} // namespace

std::variant<LockedTextFile, LockedTextFile::Missing, std::string>
LockedTextFile::open(const fs::path &path, Absent absent, std::chrono::milliseconds wait)
{
    // One deadline covers both the lock waits and the reopenings after a replacement.
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        // O_NONBLOCK: opening a FIFO or a device never waits; fstat then
        // refuses it.
        const int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                          (absent == Absent::Create ? O_CREAT : 0);
        const int fd = ::open(path.c_str(), flags, 0600);
        if (fd < 0) {
            // Only here does a missing file count as no error.
            if (errno == ENOENT && absent == Absent::Leave)
                return Missing{};
            if (errno == ELOOP)
                return path.string() + " is a link, which is never followed";
            return "cannot open " + path.string() + ": " + systemErrorText(errno);
        }
        // Made before the checks so that every return below closes fd.
        LockedTextFile file(path, fd);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
            return path.string() + " is not a regular file";
        // Tries without blocking so the deadline can be kept; EWOULDBLOCK means another process
        // holds the lock.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return "cannot lock " + path.string() + ": " + systemErrorText(errno);
            // The duration is truncated to whole seconds: a wait of 2500 ms reads "over 2 s".
            if (Clock::now() >= deadline)
                return "another program has kept " + path.string() + " locked for over " +
                       std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
                       " s";
            std::this_thread::sleep_for(kLockPoll);
        }
        // Another process may have replaced the file while this one waited:
        // then its lock is on a file that no longer has the name.
        struct stat named {};
        // The same device and inode mean the path still names the locked file; otherwise the loop
        // opens the path again and locks whatever it now names.
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            // Status is taken only after the lock, so size_ matches the file this holder may
            // change.
            file.refreshStatus();
            removeLeftovers(path.parent_path(), file.temporaryPrefix());
            return file;
        }
        if (Clock::now() >= deadline)
            return "cannot lock " + path.string() + ": it keeps being replaced";
    }
}

LockedTextFile::LockedTextFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}

// The source is left with fd -1, so its destructor closes nothing and releases no lock.
LockedTextFile::LockedTextFile(LockedTextFile &&other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_),
      device_(other.device_), inode_(other.inode_)
{
}

LockedTextFile::~LockedTextFile()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

std::string LockedTextFile::temporaryPrefix() const { return path_.filename().string() + ".tmp-"; }

void LockedTextFile::refreshStatus()
{
    struct stat status {};
    if (::fstat(fd_, &status) == 0) {
        size_ = status.st_size;
        device_ = status.st_dev;
        inode_ = status.st_ino;
    }
}

off_t LockedTextFile::tailStart(size_t lines, size_t maxBytes, bool *older) const
{
    // Scanning ends at `stop`: for a size of 200000 and maxBytes 65536 it is 134464, and 0 when
    // the file is no larger than the bound.
    const off_t stop = size_ > static_cast<off_t>(maxBytes) ? size_ - static_cast<off_t>(maxBytes) : 0;
    std::string block(kBlockBytes, '\0');
    size_t breaks = 0;
    off_t oldestBreak = -1;
    for (off_t end = size_; end > stop;) {
        const off_t from = std::max(stop, end - static_cast<off_t>(kBlockBytes));
        if (!readAt(fd_, block.data(), static_cast<size_t>(end - from), from))
            break;
        // Breaks are counted from the end of each block backward, so blocks are taken newest
        // first.
        for (off_t at = end - from - 1; at >= 0; --at) {
            if (block[static_cast<size_t>(at)] != '\n')
                continue;
            // The first break from the end closes the newest line; the one
            // after `lines` of them closes the line before the tail.
            if (++breaks == lines + 1) {
                *older = true;
                return from + at + 1;
            }
            oldestBreak = from + at;
        }
        end = from;
    }
    *older = stop > 0;
    // When the whole file was scanned and held too few breaks, every line belongs to the tail.
    if (stop == 0)
        return 0;
    // With no break inside the bound at all, returning size_ gives an empty tail.
    return oldestBreak >= 0 ? oldestBreak + 1 : size_; // the line cut by the bound is left out
}

size_t LockedTextFile::lineBreaks(off_t from, off_t to) const
{
    std::string block(kBlockBytes, '\0');
    size_t breaks = 0;
    for (off_t at = from; at < to;) {
        // Counts in blocks of at most kBlockBytes; a failed read returns the count so far.
        const size_t count = static_cast<size_t>(std::min<off_t>(to - at, kBlockBytes));
        if (!readAt(fd_, block.data(), count, at))
            break;
        breaks += static_cast<size_t>(std::count(block.begin(), block.begin() + static_cast<ptrdiff_t>(count), '\n'));
        at += static_cast<off_t>(count);
    }
    return breaks;
}

std::optional<std::string> LockedTextFile::read(off_t from, off_t to) const
{
    // A reversed range gives an empty string, which counts as success.
    std::string text(static_cast<size_t>(std::max<off_t>(0, to - from)), '\0');
    if (!readAt(fd_, text.data(), text.size(), from))
        return std::nullopt;
    return text;
}

bool LockedTextFile::endsWithLineBreak() const
{
    // An empty file counts as ending with a break; a failed read answers false.
    char last = '\n';
    return size_ == 0 || (readAt(fd_, &last, 1, size_ - 1) && last == '\n');
}

std::optional<std::string> LockedTextFile::append(const std::string &text)
{
    const off_t before = size_;
    // The descriptor has O_APPEND, so the text lands at the end; on failure the file is cut back
    // to `before`.
    std::optional<std::string> failed = writeAll(fd_, text);
    if (failed && ::ftruncate(fd_, before) != 0)
        *failed += " (and what was written of it could not be taken back)";
    // Runs after success and failure alike, so size() follows the file.
    refreshStatus();
    return failed;
}

std::optional<std::string> LockedTextFile::replace(const std::string &text)
{
    const fs::path folder = path_.parent_path();
    const std::string prefix = temporaryPrefix();
    int fd = -1;
    fs::path name;
    // Up to 16 names are tried; only EEXIST moves on to a new name, and any other error ends the
    // attempt at once.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        name = folder / (prefix + randomSuffix());
        fd = createExclusive(name);
        if (fd < 0 && errno != EEXIST)
            return "cannot create " + name.string() + ": " + systemErrorText(errno);
    }
    if (fd < 0)
        return "cannot create a temporary file in " + folder.string();
    Temporary temporary(name, fd);
    ::flock(fd, LOCK_EX | LOCK_NB); // nobody else knows it yet
    if (auto failed = writeAll(fd, text))
        return "cannot write " + name.string() + ": " + *failed;
    if (::fsync(fd) != 0)
        return "cannot write " + name.string() + ": " + systemErrorText(errno);
    // rename swaps the file in atomically; afterwards the path names the temporary's inode, which
    // this process has already locked.
    if (::rename(name.c_str(), path_.c_str()) != 0)
        return "cannot replace " + path_.string() + ": " + systemErrorText(errno);
    ::close(fd_);
    // The old descriptor was closed just above, which drops the lock on the replaced inode; keep()
    // stops the guard from unlinking what is now the file.
    fd_ = temporary.keep();
    refreshStatus();
    return std::nullopt;
}

std::optional<std::string> writeNewFile(const fs::path &path, const std::string &text)
{
    // Fails with EEXIST rather than overwrite a file that is already there.
    const int fd = createExclusive(path);
    if (fd < 0)
        return "cannot create " + path.string() + ": " + systemErrorText(errno);
    // The guard removes the new file on any failed write or fsync.
    Temporary file(path, fd);
    if (auto failed = writeAll(fd, text))
        return "cannot write " + path.string() + ": " + *failed;
    if (::fsync(fd) != 0)
        return "cannot write " + path.string() + ": " + systemErrorText(errno);
    ::close(file.keep());
    return std::nullopt;
}

} // namespace selvane

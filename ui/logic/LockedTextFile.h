#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace selvane {

// A text file of lines that several processes share, opened and locked for
// one change: an exclusive flock() on the file itself, taken again when
// another process has meanwhile replaced the file, so that whoever holds the
// lock holds the file that the path names. Only a regular file is opened,
// never through a link, and never in a way that could block on a FIFO or a
// device. The lock goes when the object does. Temporaries that a killed
// process left beside the file are removed whenever the lock is taken.
class LockedTextFile {
public:
    enum class Absent { Create, Leave };
    struct Missing {}; // no file, and Absent::Leave

    // Waits at most `wait` for the lock (another process may hold it for
    // long: stopped in a debugger, say). The error says why it failed.
    static std::variant<LockedTextFile, Missing, std::string>
    open(const std::filesystem::path &path, Absent absent, std::chrono::milliseconds wait);

    LockedTextFile(LockedTextFile &&other) noexcept;
    LockedTextFile &operator=(LockedTextFile &&) = delete;
    ~LockedTextFile();

    off_t size() const { return size_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

    // Where the newest `lines` complete lines begin (0 when the file holds
    // no more), looking back at most `maxBytes` bytes; `older` tells
    // whether anything lies before. The bytes after the last line break, if
    // any, are no complete line.
    off_t tailStart(size_t lines, size_t maxBytes, bool *older) const;
    size_t lineBreaks(off_t from, off_t to) const;
    std::optional<std::string> read(off_t from, off_t to) const; // nothing on a failure
    bool endsWithLineBreak() const;

    // Adds `text` at the end, all of it or, on a failure such as a full
    // disk, nothing: what was written of it is cut off again.
    std::optional<std::string> append(const std::string &text);

    // Replaces the whole file with `text` by writing it under a temporary
    // name beside it (made with O_EXCL, never through a link, removed on
    // every failure) and renaming that over the file; the lock carries
    // over to the new file. A crash leaves the old file or the new one.
    std::optional<std::string> replace(const std::string &text);

private:
    LockedTextFile(std::filesystem::path path, int fd);
    void refreshStatus();
    std::string temporaryPrefix() const;

    std::filesystem::path path_;
    int fd_ = -1;
    off_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Writes `text` into a new file at `path`, made with O_EXCL and never
// through a link; a file that could not be written whole is removed.
std::optional<std::string> writeNewFile(const std::filesystem::path &path, const std::string &text);

} // namespace selvane

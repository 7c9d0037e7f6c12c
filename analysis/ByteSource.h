#pragma once

#include "AnalysisOutcome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <variant>

namespace selvane::analysis {

// The bytes of one input, read front to back with occasional seeks. The
// decoder reads nothing else: no other file, no network.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Copies up to `size` bytes into buffer; returns the bytes copied, 0 at
    // the end, or -errno on a read error.
    virtual int read(uint8_t *buffer, int size) = 0;

    // Moves to `offset` from SEEK_SET, SEEK_CUR or SEEK_END; returns the new
    // position or -errno.
    virtual int64_t seek(int64_t offset, int whence) = 0;

    virtual int64_t size() const = 0; // bytes
};

// A regular file opened read-only. Never blocks on opening (FIFOs and
// devices are refused) and never writes.
class FileByteSource final : public ByteSource {
public:
    // The open file, or why it cannot be read (missing, unreadable, empty).
    [[nodiscard]]
    static std::variant<std::unique_ptr<FileByteSource>, Failure>
    open(const std::filesystem::path &path);

    ~FileByteSource() override;
    FileByteSource(const FileByteSource &) = delete;
    FileByteSource &operator=(const FileByteSource &) = delete;

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    int64_t size() const override { return size_; }

private:
    FileByteSource(int fd, int64_t size) : fd_(fd), size_(size) {}

    int fd_;
    int64_t size_;
};

// Bytes already in memory (the fuzz target's inputs). Does not own them.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

private:
    std::span<const uint8_t> bytes_;
    int64_t position_ = 0;
};

} // namespace selvane::analysis

#pragma once

#include "RetuneFailure.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

namespace selvane::retune {

// A file being written under a temporary name in its final folder, so that
// a half-written file never shows under the final name. Removed unless
// committed.
class OutputFile {
public:
    // Creates the temporary file beside `finalPath`, whose folder must exist.
    static std::variant<std::unique_ptr<OutputFile>, RetuneFailure>
    create(const std::filesystem::path &finalPath);

    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    int descriptor() const { return fd_; }
    const std::filesystem::path &temporaryPath() const { return temporary_; }

    // Flushes the file to disk and gives it its final name. Without
    // `replace`, a file that appeared there meanwhile is kept and this fails.
    std::optional<RetuneFailure> commit(bool replace);

private:
    OutputFile(int fd, std::filesystem::path temporary, std::filesystem::path finalPath)
        : fd_(fd), temporary_(std::move(temporary)), final_(std::move(finalPath))
    {
    }

    int fd_;
    std::filesystem::path temporary_;
    std::filesystem::path final_;
    bool committed_ = false;
};

// "<path> already exists; --force replaces it".
RetuneFailure existsFailure(const std::filesystem::path &path);

} // namespace selvane::retune

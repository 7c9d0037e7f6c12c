#pragma once

#include "RetuneFailure.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

namespace selvane::retune {

class UnfinishedOutput;

// A file being written under a temporary name in its final folder, so that
// a half-written file never shows under the final name. Unless committed,
// it is removed, and so are the folders made for it that are left empty.
class OutputFile {
public:
    // Creates the temporary file beside `finalPath`, first making its
    // folder and the missing ones above it.
    [[nodiscard]]
    static std::variant<std::unique_ptr<OutputFile>, RetuneFailure>
    create(const std::filesystem::path &finalPath);

    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    int descriptor() const { return fd_; }
    const std::filesystem::path &temporaryPath() const { return temporary_; }

    // Flushes the file to disk and gives it its final name. Without
    // `replace`, a file that appeared there meanwhile is kept and this
    // fails. Fails as interrupted when `stop` is set before the renaming.
    [[nodiscard]]
    std::optional<RetuneFailure> commit(bool replace, const std::atomic<bool> *stop = nullptr);

private:
    OutputFile(int fd, std::filesystem::path temporary, std::filesystem::path finalPath);

    int fd_;
    std::filesystem::path temporary_;
    std::filesystem::path final_;
    bool committed_ = false;
    std::unique_ptr<UnfinishedOutput> listed_;
};

// "<path> already exists; --force replaces it".
[[nodiscard]] RetuneFailure existsFailure(const std::filesystem::path &path);

} // namespace selvane::retune

#pragma once

#include "AnalysisOutcome.h"
#include "ByteSource.h"
#include "FfmpegHandles.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace selvane::analysis {

// An FFmpeg container opened over one ByteSource and nothing else: other
// files, URLs and protocols that the input names (playlists, lists of files,
// references) cannot be opened from it.
class MediaInput {
public:
    // nameHint: the file's name, which helps recognise formats known by their
    // extension; may be empty. `bytes` must outlive the input.
    [[nodiscard]]
    static std::variant<std::unique_ptr<MediaInput>, Failure>
    open(ByteSource &bytes, const std::string &nameHint);

    ~MediaInput();
    MediaInput(const MediaInput &) = delete;
    MediaInput &operator=(const MediaInput &) = delete;

    AVFormatContext &format() { return *format_; }
    const AVFormatContext &format() const { return *format_; }

    // After FFmpeg reported an error: the failure when reading the bytes
    // themselves failed, nothing otherwise.
    [[nodiscard]] std::optional<Failure> readFailure() const;

    struct Callbacks; // what FFmpeg's callbacks see

private:
    MediaInput() = default;
    [[nodiscard]] std::optional<Failure> openOver(ByteSource &bytes, const std::string &nameHint);

    std::unique_ptr<Callbacks> callbacks_;
    IoContextPtr io_;
    FormatContextPtr format_; // closed before io_ is freed
};

} // namespace selvane::analysis

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace selvane::cli {

// Standard input kept in an unnamed temporary file (under TMPDIR, else
// /tmp), which a retuning can read twice, to measure and to write; the
// file goes with the copy. Memory stays bounded: the bytes go straight to
// the file.
class InputCopy {
public:
    // The copy of all of standard input, or why it could not be made.
    static std::variant<std::unique_ptr<InputCopy>, std::string> ofStandardInput();

    ~InputCopy();
    InputCopy(const InputCopy &) = delete;
    InputCopy &operator=(const InputCopy &) = delete;

    // The copy's name for this process (/proc/self/fd/N).
    const std::filesystem::path &path() const { return path_; }

private:
    explicit InputCopy(int fd);

    int fd_;
    std::filesystem::path path_;
};

} // namespace selvane::cli

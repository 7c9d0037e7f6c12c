#pragma once

#include <filesystem>

namespace selvane::retune {

// A temporary output file, and the folders made for it, listed while the
// file is written where a signal handler can reach them: a program that
// ends at once on a second stop signal still removes what it leaves.
class UnfinishedOutput {
public:
    // Lists `temporary` and `madeFolders` folders above it, the innermost
    // first (see madeFoldersAt). Unlisted when the list is full.
    UnfinishedOutput(const std::filesystem::path &temporary, int madeFolders);
    ~UnfinishedOutput();
    UnfinishedOutput(const UnfinishedOutput &) = delete;
    UnfinishedOutput &operator=(const UnfinishedOutput &) = delete;

private:
    int slot_ = -1;
};

// Removes every listed file and the listed folders that are then empty.
// Async-signal-safe (unlink and rmdir only, no allocation, no lock), for a
// signal handler; runs once, later calls return at once. The process must
// end right after it.
void removeUnfinishedOutputs() noexcept;

} // namespace selvane::retune

#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvane::retunetest {

struct ProcessOptions {
    // RLIMIT_FSIZE with SIGXFSZ ignored: writing past it fails with EFBIG,
    // as on a full disk.
    std::optional<rlim_t> fileSizeBytes = std::nullopt;
    std::optional<std::filesystem::path> workingFolder = std::nullopt;
};

// selvane-retune running in the background, for tests that watch it work
// and send it signals.
class RetuneProcess {
public:
    explicit RetuneProcess(const std::vector<std::string> &arguments, ProcessOptions options = {});
    ~RetuneProcess(); // kills it when it still runs
    RetuneProcess(const RetuneProcess &) = delete;
    RetuneProcess &operator=(const RetuneProcess &) = delete;

    // How many of its open file descriptors lead to `path`.
    int openCount(const std::filesystem::path &path) const;

    // Checks `condition` every millisecond while the process runs; false
    // when it ended first (or after ten minutes).
    bool waitUntil(const std::function<bool()> &condition) const;

    void signal(int number) const;
    // Stops it, sends `numbers` in order, and lets it go on: they all
    // arrive before it runs again.
    void signalAtOnce(const std::vector<int> &numbers) const;

    // Waits for its end; the wait status.
    int wait();
    // What it wrote to standard error (complete after wait()).
    std::string errors() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path errorFile_;
};

// The hidden files anywhere under `folder`.
std::vector<std::filesystem::path> hiddenFilesUnder(const std::filesystem::path &folder);

// Runs sox with these arguments; throws when it fails.
void runSox(const std::vector<std::string> &arguments);

} // namespace selvane::retunetest

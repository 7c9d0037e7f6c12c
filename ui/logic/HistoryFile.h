#pragma once

#include "HistoryEntry.h"
#include "HistoryLine.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane {

constexpr size_t kHistoryLimit = 10000; // entries shown; the oldest go first
// How long a window waits for another that is changing the history.
constexpr std::chrono::milliseconds kHistoryLockWait{2000};

// Where the history lives: "selvane/history.jsonl" in the XDG data folder
// ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share). Empty
// when neither is known.
std::filesystem::path historyPath(const char *xdgDataHome, const char *home);

struct HistoryLoad {
    std::vector<HistoryEntry> entries;             // oldest first
    size_t unreadable = 0;                         // lines that are no entry
    std::optional<std::filesystem::path> setAside; // where those lines went
    std::string error; // why the file could not be read, or its unreadable lines not set aside
};

// The history as a JSON Lines file, one entry per line, newest last, shared
// by every window of the user: each change holds a lock on the file
// (LockedTextFile), an append adds whole lines or nothing, and a trim or a
// removal rewrites what the file holds at that moment, so that no window
// loses what another added. Only the tail is ever read: the newest `limit`
// entries (at most about 2 KiB each), however long the file has grown. The
// file holds up to a tenth more than `limit` before the oldest are dropped,
// so that a full history is not rewritten on every result.
// Lines that are no entry are moved to "history.jsonl.damaged-<time>" beside
// it, and only those: what reads stays.
class HistoryFile {
public:
    explicit HistoryFile(std::filesystem::path path, size_t limit = kHistoryLimit,
                         std::chrono::milliseconds lockWait = kHistoryLockWait);

    const std::filesystem::path &path() const { return path_; }

    HistoryLoad load();

    // Adds the entries at the end, dropping the oldest beyond the limit.
    // Returns why that failed, if it did; entries that could not be written
    // are kept (the newest `limit` of them) and written with the next ones.
    std::optional<std::string> append(const std::vector<HistoryEntry> &entries);

    // Removes the lines of these entries from the file (one line for each).
    std::optional<std::string> remove(const std::vector<HistoryEntry> &entries);

private:
    struct Known { // the file as this object last left it
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        size_t lines = 0;
    };

    size_t tailBytes() const;

    std::filesystem::path path_;
    size_t limit_;
    std::chrono::milliseconds lockWait_;
    std::optional<Known> known_;
    std::vector<HistoryEntry> unwritten_;
};

} // namespace selvane

#pragma once

#include "HistoryEntry.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane {

constexpr size_t kHistoryLimit = 10000; // entries kept; the oldest go first

// Where the history lives: "selvane/history.jsonl" in the XDG data folder
// ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share). Empty
// when neither is known.
std::filesystem::path historyPath(const char *xdgDataHome, const char *home);

struct HistoryLoad {
    std::vector<HistoryEntry> entries;        // oldest first
    std::optional<std::filesystem::path> setAside; // where a damaged file went
    std::string error;                        // why the file could not be read or set aside
};

// The history as a JSON Lines file, one entry per line, newest last, at
// most `limit` entries. A file with a line that does not read as an entry
// is renamed beside it ("history.jsonl.damaged-<time>") and the entries
// that did read start the history anew, so nothing is lost silently.
// Runs on one thread; another window appending meanwhile is harmless.
class HistoryFile {
public:
    explicit HistoryFile(std::filesystem::path path, size_t limit = kHistoryLimit);

    const std::filesystem::path &path() const { return path_; }

    HistoryLoad load();

    // Adds the entries at the end, dropping the oldest beyond the limit.
    // Returns why that failed, if it did; `load` tells of a damaged file
    // found while dropping.
    std::optional<std::string> append(const std::vector<HistoryEntry> &entries,
                                      HistoryLoad *load = nullptr);

private:
    std::optional<std::string> rewrite(const std::vector<HistoryEntry> &entries);

    std::filesystem::path path_;
    size_t limit_;
    std::optional<size_t> count_; // entries in the file, once known
};

// One entry as its line (without the line break), and back; empty when the
// line is not an entry.
std::string historyLine(const HistoryEntry &entry);
std::optional<HistoryEntry> parseHistoryLine(const std::string &line);

} // namespace selvane

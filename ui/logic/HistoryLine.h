#pragma once

#include "HistoryEntry.h"

#include <optional>
#include <string>

namespace selvane {

// One entry as its line of the history file (JSON, without the line
// break), and back; nothing when the line is not an entry.
std::string historyLine(const HistoryEntry &entry);
std::optional<HistoryEntry> parseHistoryLine(const std::string &line);

} // namespace selvane

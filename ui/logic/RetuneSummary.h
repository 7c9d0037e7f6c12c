#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace selvane {

// How a retuning from the window ended, in the window's words.
struct RetuneSummary {
    std::vector<std::filesystem::path> written; // the retuned files, in input order
    std::vector<std::string> writtenLines;      // "song.flac → /music/song.432.flac", one a file
    std::vector<std::string> failures;          // "<file>: why it was not written", one a file
                                                // not written (failed, left alone, already there)
};

// "Retuned 2 of 3 files:", the written files with where they went, then
// "Not retuned:" and why; each list cut after `listed` lines with a count
// of the rest.
std::string retuneSummaryText(const RetuneSummary &summary, size_t listed);

} // namespace selvane

#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace selvane::cli {

// A one-line progress bar on a terminal, redrawn in place:
//   [##########..........]  50%  0:12 left  3/10 song.flac
// It fits the terminal's width, asked for again after the window changes
// size (SIGWINCH), never moves backwards, and estimates the time left from
// the pace so far. A bar that is not enabled writes nothing at all.
// One bar at a time per process; all calls from one thread.
class ProgressBar {
public:
    // Draws on `terminal`, whose width is that of the terminal on file
    // descriptor `fd` (80 columns when it does not tell).
    ProgressBar(std::ostream &terminal, int fd, bool enabled);
    ~ProgressBar(); // leaves the line empty
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Redraws: `fraction` (0..1) of the work is done, `label` names what is
    // under way; the label is cut to fit, from its start.
    void update(double fraction, std::string_view label);
    void hide(); // erases the bar so another line can be written
    void show(); // draws it again after such a line

    // Whether a bar belongs on `fd`: a terminal, and TERM is not "dumb".
    static bool suitsTerminal(int fd);

private:
    std::string line() const;

    std::ostream &terminal_;
    int fd_;
    bool enabled_;
    size_t columns_ = 80;
    double fraction_ = 0.0;
    std::string label_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    struct sigaction previousResizeAction_ {};
};

// "3/10 song.flac": item `current` of `count`, by the file name of `path`;
// "10/10" when `current` is past the last item.
std::string itemLabel(size_t current, size_t count, const std::filesystem::path &path);

} // namespace selvane::cli

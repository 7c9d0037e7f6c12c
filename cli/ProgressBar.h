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
//   [##########..........]  50%  0:12 left  3/10 done, song.flac
// It fits the terminal's width, asked for again after the window changes
// size (SIGWINCH), never moves backwards, and estimates the time left from
// the pace so far. A signal that ends the process (SIGINT, SIGTERM, SIGHUP,
// unless the program handles it) erases the bar first. A bar that is not
// enabled writes nothing at all. One bar at a time per process; all calls
// from one thread.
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

// "3/10 done, song.flac": `finished` items of `count` are done, and the
// file name of `underWay` (the earliest item still under way, so it stays
// named while later ones finish beside it) is added unless it is empty;
// "10/10" once all are done.
std::string batchLabel(size_t finished, size_t count, const std::filesystem::path &underWay);

} // namespace selvane::cli

#pragma once

#include <cstddef>
#include <ostream>

namespace selvane::cli {

// A one-line bar of finished files on a terminal, redrawn in place. A bar
// that is not enabled writes nothing at all.
class ProgressBar {
public:
    ProgressBar(std::ostream &terminal, size_t total, bool enabled);
    ~ProgressBar(); // leaves the line empty

    void update(size_t finished); // redraws with the new count
    void hide();                  // erases the bar so another line can be written
    void show();                  // draws it again after such a line

private:
    std::ostream &terminal_;
    size_t total_;
    size_t finished_ = 0;
    bool enabled_;
};

} // namespace selvane::cli

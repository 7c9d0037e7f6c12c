#pragma once

#include "ListenSession.h"

#include <ostream>
#include <string>

namespace selvane::cli {

// "A4 438.5 Hz measured -> 432 Hz: shift -26.0 cents, latency 95 ms", with
// the dropouts when there were any, after a warning when the output is
// silent while sound comes in.
std::string statusText(const listen::ListenStatus &status, double targetA4);

// Whether the audio thread runs in real time, once that is known: "the
// audio thread runs in real time (SCHED_RR from RealtimeKit)", or a warning
// with why not. Empty before.
std::string realTimeText(const listen::ListenStatus &status);

// The status as one line on a terminal, kept current in place. A line that
// is not enabled writes nothing. One thread.
class StatusLine {
public:
    StatusLine(std::ostream &terminal, int fd, bool enabled);
    ~StatusLine(); // leaves the line empty

    void update(const std::string &text);
    // Writes `message` as a line of its own; the status goes on below it.
    void print(const std::string &message);
    void clear(); // erases the status for good

private:
    void erase();

    std::ostream &terminal_;
    int fd_;
    bool enabled_;
    bool shown_ = false;
    std::string text_;
};

} // namespace selvane::cli

/*
 * Builds the status texts of the listening program and keeps them as one terminal line, redrawn in
 * place with a carriage return and the escape that erases to the end of the line. print erases the
 * line, writes its message, and redraws the last status beneath it, so messages scroll above the
 * status. Truncation depends on the terminal width read at each update. A disabled line keeps its
 * text but writes none of it, while messages still print.
 */
#include "StatusLine.h"

#include "ProgressBar.h"

#include <sys/ioctl.h>

#include <cmath>
#include <cstdio>

namespace selvane::cli {
namespace {

// Falls back to 80 columns when the ioctl fails (not a terminal) or reports 0 columns.
size_t columnsOf(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Output longer than 31 characters is cut off by snprintf.
std::string figure(const char *format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string statusText(const listen::ListenStatus &status, double targetA4)
{
    // A given tuning wins over a measured one.
    const char *source = status.fixed      ? "given"
                         : status.measured ? "measured"
                                           : "assumed, measuring";
    // "%g" drops needless zeros: 432 shows as "432".
    std::string text = "A4 " + figure("%.1f", status.sourceA4) + " Hz " + source + " -> " +
                       figure("%g", targetA4) + " Hz: shift " + figure("%+.1f", status.shiftCents) +
                       " cents, latency " + figure("%.0f", status.latencySeconds * 1000.0) + " ms";
    if (status.underruns > 0)
        text += ", dropouts: " + std::to_string(status.underruns) +
                (status.lastDropout == listen::DropoutCause::None
                     ? std::string()
                     : std::string(" (last: ") + listen::dropoutCauseText(status.lastDropout) + ")");
    // First, so that a narrow terminal does not cut it off.
    if (status.outputSilent)
        text = std::string("warning: ") + listen::kSilentOutputWarning + "; " + text;
    return text;
}

std::string realTimeText(const listen::ListenStatus &status)
{
    if (status.realTimeHow.empty())
        return {};
    if (status.realTime)
        return "the audio thread runs in real time (" + status.realTimeHow + ")";
    return "warning: the audio thread runs without real-time priority (" + status.realTimeHow +
           "); on a busy machine the sound may drop out";
}

// Drawing needs both the request and a terminal that ProgressBar::suitsTerminal accepts.
StatusLine::StatusLine(std::ostream &terminal, int fd, bool enabled)
    : terminal_(terminal), fd_(fd), enabled_(enabled && ProgressBar::suitsTerminal(fd))
{
}

StatusLine::~StatusLine() { erase(); }

void StatusLine::update(const std::string &text)
{
    // One column short of the width, so that the cursor never wraps to the next line: 79
    // characters at 80 columns. The text is kept even when drawing is disabled.
    text_ = text.substr(0, columnsOf(fd_) - 1);
    if (!enabled_)
        return;
    terminal_ << '\r' << text_ << "\033[K" << std::flush;
    shown_ = true;
}

void StatusLine::print(const std::string &message)
{
    erase();
    terminal_ << message << '\n';
    // Redraws the last status below the message.
    if (enabled_ && !text_.empty())
        update(text_);
}

void StatusLine::clear()
{
    erase();
    text_.clear();
}

// shown_ keeps a line that was never drawn from writing escapes.
void StatusLine::erase()
{
    if (shown_)
        terminal_ << "\r\033[K" << std::flush;
    shown_ = false;
}

} // namespace selvane::cli

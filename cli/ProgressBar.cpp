#include "ProgressBar.h"

#include "OutcomeText.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace selvane::cli {
namespace {

constexpr size_t kDefaultColumns = 80;
constexpr size_t kWidestBar = 30;         // characters between the brackets
constexpr size_t kNarrowestBar = 5;       // below this the bar itself is left out
constexpr double kSecondsBeforeEstimate = 1.0; // the pace of the first second says little
constexpr const char *kEraseLine = "\r\033[K";

volatile std::sig_atomic_t windowResized = 0;
void noteResize(int)
{
    windowResized = 1;
}

// The signals that end a program by default while its bar is drawn.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t barFd = -1;

// Erases the bar, then ends the process by the signal as it would have
// ended without the bar (so the shell still reports the signal).
void eraseAndEnd(int signal)
{
    if (barFd >= 0) {
        const ssize_t written = ::write(barFd, kEraseLine, std::char_traits<char>::length(kEraseLine));
        (void)written; // nothing more can be done in a signal handler
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

size_t terminalColumns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

// "1:05", "1:02:05".
std::string clockText(double seconds)
{
    const long total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

// The longest start of `text` that takes at most `columns` columns, one
// column per UTF-8 character.
std::string_view fitColumns(std::string_view text, size_t columns)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == columns)
            return text.substr(0, i);
    }
    return text;
}

} // namespace

bool ProgressBar::suitsTerminal(int fd)
{
    const char *term = std::getenv("TERM");
    return ::isatty(fd) && !(term && std::string_view(term) == "dumb");
}

ProgressBar::ProgressBar(std::ostream &terminal, int fd, bool enabled)
    : terminal_(terminal), fd_(fd), enabled_(enabled)
{
    if (!enabled_)
        return;
    columns_ = terminalColumns(fd_);
    struct sigaction action {};
    action.sa_handler = noteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, &previousResizeAction_);
    // A signal the program leaves at its default would end it with the bar
    // still on the screen; one the program handles itself is its own.
    barFd = fd_;
    for (int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction ending {};
        ending.sa_handler = eraseAndEnd;
        sigemptyset(&ending.sa_mask);
        ::sigaction(signal, &ending, nullptr);
    }
    show();
}

ProgressBar::~ProgressBar()
{
    if (!enabled_)
        return;
    hide();
    for (int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == eraseAndEnd)
            ::signal(signal, SIG_DFL);
    }
    barFd = -1;
    ::sigaction(SIGWINCH, &previousResizeAction_, nullptr);
}

void ProgressBar::update(double fraction, std::string_view label)
{
    fraction_ = std::max(fraction_, std::clamp(fraction, 0.0, 1.0));
    label_ = label;
    show();
}

void ProgressBar::hide()
{
    if (enabled_)
        terminal_ << kEraseLine << std::flush;
}

void ProgressBar::show()
{
    if (!enabled_)
        return;
    if (windowResized) {
        windowResized = 0;
        columns_ = terminalColumns(fd_);
    }
    terminal_ << kEraseLine << line() << std::flush;
}

std::string ProgressBar::line() const
{
    // One column stays free: a line that fills the last column makes some
    // terminals wrap before the next redraw.
    const size_t room = columns_ > 1 ? columns_ - 1 : 0;

    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string stats = std::to_string(static_cast<int>(fraction_ * 100.0)) + "%";
    stats.insert(0, 4 - std::min<size_t>(stats.size(), 4), ' ');
    if (fraction_ >= 1.0)
        stats += "  done";
    else if (fraction_ > 0.0 && elapsed >= kSecondsBeforeEstimate)
        stats += "  " + clockText(elapsed * (1.0 - fraction_) / fraction_) + " left";
    else
        stats += "  --:-- left";

    std::string text;
    const size_t barWidth = std::min(kWidestBar, room / 3);
    if (barWidth >= kNarrowestBar) {
        const size_t filled = static_cast<size_t>(fraction_ * static_cast<double>(barWidth));
        text = '[' + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] ";
    }
    text += stats;
    if (!label_.empty())
        text += "  " + label_;
    return std::string(fitColumns(text, room));
}

std::string batchLabel(size_t finished, size_t count, const std::filesystem::path &underWay)
{
    std::string label = std::to_string(finished) + "/" + std::to_string(count);
    if (finished < count)
        label += " done";
    if (!underWay.empty())
        label += ", " + analysis::printablePath(underWay.filename());
    return label;
}

} // namespace selvane::cli

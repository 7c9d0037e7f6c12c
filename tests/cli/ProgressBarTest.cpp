// The terminal's progress bar, drawn for a pseudo-terminal of a known size.

#include "ProgressBar.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace selvane::cli {
namespace {

class PseudoTerminal {
public:
    explicit PseudoTerminal(unsigned short columns)
    {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        ok_ = ::openpty(&controller_, &terminal_, nullptr, nullptr, &size) == 0;
    }
    ~PseudoTerminal()
    {
        if (ok_) {
            ::close(controller_);
            ::close(terminal_);
        }
    }
    void resize(unsigned short columns)
    {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        ::ioctl(terminal_, TIOCSWINSZ, &size);
    }
    bool ok() const { return ok_; }
    int fd() const { return terminal_; }

private:
    int controller_ = -1, terminal_ = -1;
    bool ok_ = false;
};

// The text of the last redraw: what follows the last erase of the line.
std::string lastLine(const std::string &drawn)
{
    const size_t erase = drawn.rfind("\r\033[K");
    return erase == std::string::npos ? drawn : drawn.substr(erase + 4);
}

// Columns of UTF-8 text, one per character.
size_t columnsOf(const std::string &text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

TEST(ProgressBar, FitsTheTerminalAndFollowsItsResizing)
{
    PseudoTerminal pty(36);
    ASSERT_TRUE(pty.ok());
    std::ostringstream drawn;
    ProgressBar bar(drawn, pty.fd(), true);
    const std::string label = "2/10 a rather long file name, longer than the terminal.flac";
    bar.update(0.25, label);
    EXPECT_EQ(columnsOf(lastLine(drawn.str())), 35u) << lastLine(drawn.str());
    EXPECT_EQ(lastLine(drawn.str()).rfind("[##.........]  25%", 0), 0u) << lastLine(drawn.str());

    pty.resize(120);
    std::raise(SIGWINCH);
    bar.update(0.5, label);
    const std::string wide = lastLine(drawn.str());
    EXPECT_NE(wide.find(label), std::string::npos) << wide;
    EXPECT_EQ(wide.rfind("[" + std::string(15, '#') + std::string(15, '.') + "]  50%", 0), 0u) << wide;

    pty.resize(12);
    std::raise(SIGWINCH);
    bar.update(0.5, label);
    EXPECT_EQ(lastLine(drawn.str()).rfind(" 50%", 0), 0u) << "no room for the bar itself";
    EXPECT_LE(columnsOf(lastLine(drawn.str())), 11u);
}

TEST(ProgressBar, NamesWithWideCharactersAreCutAtACharacter)
{
    PseudoTerminal pty(40);
    ASSERT_TRUE(pty.ok());
    std::ostringstream drawn;
    ProgressBar bar(drawn, pty.fd(), true);
    bar.update(0.0, "1/1 \xc3\xa9t\xc3\xa9 \xc3\xa0 la plage, \xc3\xa9t\xc3\xa9 encore.flac");
    const std::string line = lastLine(drawn.str());
    EXPECT_EQ(columnsOf(line), 39u);
    EXPECT_NE(static_cast<unsigned char>(line.back()) & 0xC0, 0xC0) << "cut inside a character";
}

TEST(ProgressBar, NeverMovesBackAndEndsWithAnEmptyLine)
{
    PseudoTerminal pty(80);
    ASSERT_TRUE(pty.ok());
    std::ostringstream drawn;
    {
        ProgressBar bar(drawn, pty.fd(), true);
        bar.update(0.6, "a");
        bar.update(0.4, "b");
        EXPECT_NE(lastLine(drawn.str()).find(" 60%"), std::string::npos) << lastLine(drawn.str());
        bar.update(1.0, "c");
        EXPECT_NE(lastLine(drawn.str()).find("100%  done"), std::string::npos);
    }
    EXPECT_EQ(lastLine(drawn.str()), "");
}

TEST(ProgressBar, ADisabledBarWritesNothing)
{
    std::ostringstream drawn;
    {
        ProgressBar bar(drawn, STDERR_FILENO, false);
        bar.update(0.5, "x");
        bar.hide();
        bar.show();
    }
    EXPECT_EQ(drawn.str(), "");
}

TEST(ProgressBar, SuitsOnlyATerminalThatIsNotDumb)
{
    PseudoTerminal pty(80);
    ASSERT_TRUE(pty.ok());
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::setenv("TERM", "xterm", 1);
    EXPECT_TRUE(ProgressBar::suitsTerminal(pty.fd()));
    EXPECT_FALSE(ProgressBar::suitsTerminal(pipeEnds[1]));
    ::setenv("TERM", "dumb", 1);
    EXPECT_FALSE(ProgressBar::suitsTerminal(pty.fd()));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace
} // namespace selvane::cli

// The terminal's progress bar, drawn for a pseudo-terminal of a known size.

#include "ProgressBar.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <iostream>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace selvane::cli {
namespace {

// Owns an openpty pair: the terminal end is handed to ProgressBar as the descriptor it draws for,
// and the controller end reads back what reached the terminal; the size is always 24 rows by the
// given columns.
class PseudoTerminal {
public:
    explicit PseudoTerminal(unsigned short columns)
    {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        // ok_ records whether openpty succeeded; the destructor closes the descriptors only then,
        // and each test asserts ok() before use.
        ok_ = ::openpty(&controller_, &terminal_, nullptr, nullptr, &size) == 0;
    }
    ~PseudoTerminal()
    {
        if (ok_) {
            ::close(controller_);
            ::close(terminal_);
        }
    }
    // Changes the window size on the terminal end; the tests then raise SIGWINCH before the next
    // update and expect the new width to be used.
    void resize(unsigned short columns)
    {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        ::ioctl(terminal_, TIOCSWINSZ, &size);
    }
    bool ok() const { return ok_; }
    int fd() const { return terminal_; }

    // What has been written to the terminal and not read yet.
    std::string written()
    {
        ::fcntl(controller_, F_SETFL, ::fcntl(controller_, F_GETFL) | O_NONBLOCK);
        // Non-blocking mode is set just above, so the loop ends when read finds nothing left
        // (returning -1) instead of waiting.
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(controller_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    int controller_ = -1, terminal_ = -1;
    bool ok_ = false;
};

// The text of the last redraw: what follows the last erase of the line.
std::string lastLine(const std::string &drawn)
{
    // "\r\033[K" is a carriage return followed by erase-to-end-of-line, 4 bytes, hence the +4;
    // with no erase the whole text is returned.
    const size_t erase = drawn.rfind("\r\033[K");
    return erase == std::string::npos ? drawn : drawn.substr(erase + 4);
}

// Columns of UTF-8 text, one per character.
size_t columnsOf(const std::string &text)
{
    size_t count = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each multibyte
    // character counts once.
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
    // The line fills one column less than the 36-column terminal; its bar is 11 cells, and 25% of
    // 11 is 2.75, drawn as 2 marks.
    EXPECT_EQ(columnsOf(lastLine(drawn.str())), 35u) << lastLine(drawn.str());
    EXPECT_EQ(lastLine(drawn.str()).rfind("[##.........]  25%", 0), 0u) << lastLine(drawn.str());

    pty.resize(120);
    std::raise(SIGWINCH);
    bar.update(0.5, label);
    const std::string wide = lastLine(drawn.str());
    EXPECT_NE(wide.find(label), std::string::npos) << wide;
    // At 120 columns the bar has 30 cells, so 50% draws 15 marks and 15 dots.
    EXPECT_EQ(wide.rfind("[" + std::string(15, '#') + std::string(15, '.') + "]  50%", 0), 0u) << wide;

    pty.resize(12);
    std::raise(SIGWINCH);
    bar.update(0.5, label);
    // At 12 columns the bar is dropped and the percentage leads the line, which stays within 11
    // columns.
    EXPECT_EQ(lastLine(drawn.str()).rfind(" 50%", 0), 0u) << "no room for the bar itself";
    EXPECT_LE(columnsOf(lastLine(drawn.str())), 11u);
}

TEST(ProgressBar, NamesWithWideCharactersAreCutAtACharacter)
{
    PseudoTerminal pty(40);
    ASSERT_TRUE(pty.ok());
    std::ostringstream drawn;
    ProgressBar bar(drawn, pty.fd(), true);
    // The name holds two-byte UTF-8 characters, so a cut by bytes could split one.
    bar.update(0.0, "1/1 \xc3\xa9t\xc3\xa9 \xc3\xa0 la plage, \xc3\xa9t\xc3\xa9 encore.flac");
    const std::string line = lastLine(drawn.str());
    EXPECT_EQ(columnsOf(line), 39u);
    // A byte whose top two bits are both set starts a multibyte character, so the line must not
    // end on one.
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
        // A lower fraction after a higher one leaves the bar at 60%.
        bar.update(0.4, "b");
        EXPECT_NE(lastLine(drawn.str()).find(" 60%"), std::string::npos) << lastLine(drawn.str());
        bar.update(1.0, "c");
        EXPECT_NE(lastLine(drawn.str()).find("100%  done"), std::string::npos);
    }
    // Destroying the bar draws one last erase with nothing after it.
    EXPECT_EQ(lastLine(drawn.str()), "");
}

// A process ended by Ctrl-C (or SIGTERM, SIGHUP) while its bar shows takes
// the bar with it; a program that handles the signal itself keeps it, and
// the bar is erased as the program ends in its own time.
TEST(ProgressBar, AnEndingSignalErasesTheBarUnlessTheProgramHandlesIt)
{
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "handled" : "default");
        PseudoTerminal pty(80);
        ASSERT_TRUE(pty.ok());
        // The signal is raised in a forked child that writes to the pseudo-terminal through its
        // standard error, so the default case can kill that process without ending the test.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Static so that the captureless lambda, usable as a signal handler, can set it.
            static volatile std::sig_atomic_t seen = 0;
            if (handled)
                std::signal(SIGINT, [](int) { seen = 1; });
            ::dup2(pty.fd(), STDERR_FILENO);
            {
                ProgressBar bar(std::cerr, STDERR_FILENO, true);
                bar.update(0.5, "song.flac");
                // With the default action the child dies here and 60% is never drawn; with the
                // handler it goes on, draws 60%, and the bar's destructor erases the line.
                std::raise(SIGINT);
                bar.update(0.6, "song.flac");
            }
            ::_exit(seen ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Read only after the child has ended; the parent still holds both ends, so the output is
        // kept.
        const std::string drawn = pty.written();
        if (handled) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_NE(drawn.find(" 60%"), std::string::npos) << drawn;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
            EXPECT_NE(drawn.find(" 50%"), std::string::npos) << drawn;
        }
        EXPECT_EQ(lastLine(drawn), "") << drawn;
    }
}

TEST(ProgressBar, TheLabelCountsTheFilesDoneAndNamesTheEarliestUnderWay)
{
    // The count comes first, then the file name without its folder; with an empty name only the
    // count remains.
    EXPECT_EQ(batchLabel(0, 5, "music/one.flac"), "0/5 done, one.flac");
    EXPECT_EQ(batchLabel(4, 5, "music/one.flac"), "4/5 done, one.flac");
    EXPECT_EQ(batchLabel(5, 5, ""), "5/5");
}

TEST(ProgressBar, ADisabledBarWritesNothing)
{
    std::ostringstream drawn;
    {
        // With the last argument false, no call writes anything, the erase on destruction
        // included.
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

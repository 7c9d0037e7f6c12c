/*
 * Copies all of standard input into an unnamed temporary file and exposes that file by its
 * /proc/self/fd path, so that later code can open it by name more than once. The InputCopy owns
 * the descriptor, and its destructor closes it, which discards the file.
 */
#include "InputCopy.h"

#include "ErrorText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace selvane::cli {
namespace {

bool copyAll(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A zero read is the end of input and counts as success; a negative read other than EINTR
        // is a failure.
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
    }
}

} // namespace

std::variant<std::unique_ptr<InputCopy>, std::string> InputCopy::ofStandardInput()
{
    if (::isatty(STDIN_FILENO))
        return std::string("standard input is a terminal, not audio");
    const char *folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string("cannot keep standard input in ") + folder + ": " + systemErrorText(errno);
    std::unique_ptr<InputCopy> copy(new InputCopy(fd));
    // On failure, the unique_ptr closes fd as the error text is returned.
    if (!copyAll(STDIN_FILENO, fd))
        return std::string("cannot keep standard input: ") + systemErrorText(errno);
    return copy;
}

InputCopy::InputCopy(int fd) : fd_(fd), path_("/proc/self/fd/" + std::to_string(fd)) {}

InputCopy::~InputCopy()
{
    ::close(fd_);
}

} // namespace selvane::cli

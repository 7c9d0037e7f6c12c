/*
 * Starts child processes for tests and reaps them with bounded waits. Every child is launched
 * through posix_spawnp with the current environment merged with extra "NAME=value" entries, and
 * its standard input comes from /dev/null. spawnProcess leaves the child running and sends its
 * output to a log file. runBounded reads the child's output through a pipe until a deadline, then
 * reaps it. waitForExit is the single reaping loop that both use, and it is the only place these
 * helpers call waitpid.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char **environ;

namespace selvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Drops each inherited entry whose name is set again in `extra`, then appends `extra` in its own
// order. For example, with HOME=/a inherited and extra {"HOME=/b"}, HOME=/a is skipped and HOME=/b
// ends the list. An inherited entry with no '=' uses its whole text as the name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &extra)
{
    std::vector<std::string> merged;
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view current(*entry);
        const std::string_view name = current.substr(0, current.find('='));
        bool overridden = false;
        for (const std::string &replacement : extra)
            overridden |= replacement.compare(0, name.size() + 1, std::string(name) + "=") == 0;
        if (!overridden)
            merged.emplace_back(current);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers point into `strings`, so `strings` must outlive the result and must not change size
// while it is in use. The trailing nullptr is the terminator that argv and envp arrays need.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// posix_spawn, unlike fork + exec with work in between, is safe in a
// process that already runs other threads (the engine's, for example).
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            const posix_spawn_file_actions_t &actions)
{
    // argv and environment are parameters taken by value, so the pointers built from them stay
    // valid through posix_spawnp.
    std::vector<char *> args = pointers(argv);
    std::vector<char *> env = pointers(environment);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
        return -1;
    return pid;
}

// The -1 that waitForExit returns for a child reaped elsewhere fails the status >= 0 test, so it
// also maps to -1.
int exitStatus(int status) { return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

} // namespace

pid_t spawnProcess(const std::vector<std::string> &argv,
                   const std::vector<std::string> &extraEnvironment,
                   const std::filesystem::path &logFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the order they were added. The log is opened on fd 1 first, and then
    // fd 1 is duplicated onto fd 2, so output and errors share one appending file.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const pid_t pid = spawn(argv, mergedEnvironment(extraEnvironment), actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int runBounded(const std::vector<std::string> &argv, std::chrono::milliseconds limit,
               std::string *output)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // dup2 does not carry O_CLOEXEC over to fd 1, so the child keeps its standard output. Both
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const pid_t pid = spawn(argv, mergedEnvironment({}), actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close here. Otherwise read would never return 0 when the child
    // closes its output, and the loop would only end at the deadline.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return -1;
    }

    const auto deadline = Clock::now() + limit;
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now());
        pollfd readable{pipeFds[0], POLLIN, 0};
        // Once the deadline has passed, no poll is made and `ready` is forced to 0, which takes
        // the kill path below.
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        char chunk[4096];
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got <= 0)
            break; // end of output: the child is ending
        if (output)
            output->append(chunk, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    // Output closed but the child may linger; never wait without a bound.
    std::optional<int> status = waitForExit(pid, killed ? std::chrono::milliseconds(2000) : limit);
    if (!status) {
        kill(pid, SIGKILL);
        waitForExit(pid, std::chrono::milliseconds(2000));
        return -1;
    }
    // A killed child reports -1 even when its wait status was collected normally.
    return killed ? -1 : exitStatus(*status);
}

// Polls waitpid every 10 ms without blocking. A limit of 0 ms makes exactly one check. While the
// child still runs, waitpid returns 0, which loops until the deadline.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid)
            return status;
        if (result < 0 && errno == ECHILD)
            return -1; // reaped elsewhere: ended, status unknown
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace selvane::testing

/*
 * Runs selvane-retune as a child process whose standard input and output go to /dev/null and whose
 * standard error is captured in a temporary file, so that tests can watch it, signal it and reap
 * it. The constructor forks and execs the child. openCount and waitUntil look at the child while
 * it runs, signal and signalAtOnce send it signals, and wait() reaps it and sets pid_ to -1 so the
 * destructor kills only a child not yet reaped. errors() reads the captured file, which the
 * destructor deletes. The file also holds two helpers: one lists hidden files, the other runs sox.
 */
#include "RetuneProcess.h"

#include "ProgramRun.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace selvane::retunetest {

namespace fs = std::filesystem;

RetuneProcess::RetuneProcess(const std::vector<std::string> &arguments, ProcessOptions options)
{
    // The pid keeps names apart between test processes running at the same time, and the object's
    // address keeps them apart between live objects in one process.
    const std::string unique =
        std::to_string(::getpid()) + "." + std::to_string(reinterpret_cast<uintptr_t>(this));
    errorFile_ = fs::temp_directory_path() / ("selvane-retune-errors." + unique);
    std::vector<std::string> argv = {SELVANE_RETUNE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char *> pointers;
    // The pointers lead into argv's own strings, so argv must stay unchanged and alive until execv
    // has copied them.
    for (std::string &argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // Both strings are built before fork, so the child needs no allocation before exec.
    const std::string errorPath = errorFile_.string();
    const std::string workingFolder = options.workingFolder.value_or(".").string();

    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int errors = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nothing = ::open("/dev/null", O_RDWR);
        // A setup failure exits with 127, the same status as a failed execv.
        if (errors < 0 || nothing < 0 || ::chdir(workingFolder.c_str()) != 0)
            ::_exit(127);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child; the soft and hard limits get the same value.
        if (options.fileSizeBytes) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*options.fileSizeBytes, *options.fileSizeBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    // Only the parent reaches this line, and a negative pid means fork failed.
    if (pid_ < 0)
        throw std::runtime_error("cannot start selvane-retune");
}

RetuneProcess::~RetuneProcess()
{
    // pid_ is positive only until wait() has reaped the child, so a pid the system may have given
    // to another process is never killed.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove(errorFile_, ignored);
}

// Counts the child's descriptors whose /proc/<pid>/fd link resolves to the absolute form of path,
// so a file opened twice counts 2; if the folder cannot be read, the loop does not run and the
// result is 0.
int RetuneProcess::openCount(const fs::path &path) const
{
    std::error_code error;
    const fs::path wanted = fs::absolute(path, error);
    int count = 0;
    for (const auto &entry :
         fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == wanted)
            ++count;
    }
    return count;
}

bool RetuneProcess::waitUntil(const std::function<bool()> &condition) const
{
    // At least 1 ms of sleep per try, so 600000 tries last at least ten minutes.
    for (int tries = 0; tries < 600000; ++tries) {
        if (condition())
            return true;
        siginfo_t ended{}; // left for wait() to reap
        // WNOWAIT leaves the ended child unreaped so wait() still gets its status; si_pid stays 0
        // while it runs, and a waitid error also gives false.
        if (::waitid(P_PID, pid_, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == pid_)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void RetuneProcess::signal(int number) const
{
    ::kill(pid_, number);
}

// Waiting for WSTOPPED makes sure the child is stopped, so the signals that follow stay pending
// and are all delivered together when SIGCONT resumes it.
void RetuneProcess::signalAtOnce(const std::vector<int> &numbers) const
{
    ::kill(pid_, SIGSTOP);
    // Stopped once waitid reports it; the signals then wait for SIGCONT.
    siginfo_t info{};
    ::waitid(P_PID, pid_, &info, WSTOPPED | WNOWAIT);
    for (int number : numbers)
        ::kill(pid_, number);
    ::kill(pid_, SIGCONT);
}

int RetuneProcess::wait()
{
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor sends nothing.
    pid_ = -1;
    return status;
}

// Reads the file as it stands, which may be partial while the child still runs.
std::string RetuneProcess::errors() const
{
    std::ifstream file(errorFile_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Walks the tree with error codes instead of exceptions; the first error ends the walk and returns
// what was found up to then.
std::vector<fs::path> hiddenFilesUnder(const fs::path &folder)
{
    std::vector<fs::path> hidden;
    std::error_code error; // folders come and go while the program works
    for (auto entry = fs::recursive_directory_iterator(folder, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
        if (entry->path().filename().string().front() == '.')
            hidden.push_back(entry->path());
    return hidden;
}

// The sox binary comes first, then the given arguments; on a nonzero status it throws with sox's
// standard error in the message.
void runSox(const std::vector<std::string> &arguments)
{
    std::vector<std::string> argv = {SELVANE_SOX};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto result = testaudio::runProgram(argv);
    if (result.status != 0)
        throw std::runtime_error("sox fails: " + result.err);
}

} // namespace selvane::retunetest

/*
 * Runs a private pulseaudio server in a fresh /tmp folder for the lifetime of a PulseServer
 * object. The constructor starts the server, then points this process's client variables at it. It
 * waits until `pactl info` answers and records the result in running_. Later calls drive the
 * server through pactl and write PCM into pipe sources through FIFOs kept in pipes_. Any failure
 * stores a message in error_ along with the tail of the server log. The destructor closes the
 * FIFOs, continues a stopped server so it can end, stops it, and restores the environment. It then
 * deletes the folder.
 */
#include "PulseServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ChildProcess.h"

namespace selvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStartLimit = 10s;   // a loaded machine starts a server slowly
constexpr auto kPactlLimit = 5s;
constexpr auto kStopLimit = 2s;

// Variables this class points at the private server.
const char *const kClientVariables[] = {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_COOKIE"};

std::string tailOf(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Lines of `pactl list short`, "index<TAB>second<TAB>...": index -> second.
std::map<std::string, std::string> secondColumnByIndex(const std::string &listing)
{
    std::map<std::string, std::string> columns;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index, second;
        if (std::getline(fields, index, '\t') && std::getline(fields, second, '\t'))
            columns[index] = second;
    }
    return columns;
}

} // namespace

PulseServer::PulseServer(const std::vector<std::string> &modules)
{
    running_ = start(modules);
}

PulseServer::~PulseServer()
{
    for (const auto &[name, fd] : pipes_)
        close(fd);
    if (pid_ > 0) {
        // A server stopped by suspend() would not act on SIGTERM until continued, so it is resumed
        // first.
        resume();
        ::kill(pid_, SIGTERM);
        if (!waitForExit(pid_, kStopLimit)) {
            ::kill(pid_, SIGKILL);
            waitForExit(pid_, kStopLimit);
        }
    }
    // Restoring the environment is safe after a failed start, because savedEnvironment_ is then
    // empty or holds the original values.
    restoreEnvironment();
    std::error_code ignored;
    if (!runtimeDir_.empty())
        std::filesystem::remove_all(runtimeDir_, ignored);
}

// Returns false so that callers can end with `return failWith(...)`. Each call replaces the
// previous message.
bool PulseServer::failWith(const std::string &what)
{
    error_ = what;
    if (!runtimeDir_.empty())
        error_ += "\nserver log:\n" + tailOf(runtimeDir_ / "server.log");
    return false;
}

bool PulseServer::start(const std::vector<std::string> &modules)
{
    char pattern[] = "/tmp/selvane-pulse-XXXXXX";
    if (!mkdtemp(pattern)) // mkdtemp makes it private (0700), as the server wants
        return failWith("cannot make a runtime folder");
    runtimeDir_ = pattern;

    // The native protocol module with anonymous authentication lets clients connect without the
    // server's cookie. Each extra module follows as its own "-L" argument.
    std::vector<std::string> argv = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--disallow-exit", "--use-pid-file=no", "--log-target=stderr",
                                     "-L", "module-native-protocol-unix auth-anonymous=1"};
    for (const std::string &module : modules) {
        argv.push_back("-L");
        argv.push_back(module);
    }
    // HOME and XDG_CONFIG_HOME keep the server's cookie and settings out of
    // the user's home folder.
    const std::string dir = runtimeDir_.string();
    pid_ = spawnProcess(argv,
                        {"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/config",
                         "PULSE_SERVER=unix:" + dir + "/pulse/native"},
                        runtimeDir_ / "server.log");
    if (pid_ < 0)
        return failWith("cannot start pulseaudio");
    // This must come before waitUntilAnswering. The pactl children inherit this process's
    // environment through mergedEnvironment, and without it they would reach whichever server the
    // old variables named.
    pointEnvironmentHere();
    return waitUntilAnswering();
}

bool PulseServer::waitUntilAnswering()
{
    const auto deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        // A zero limit makes a single non-blocking check. An ended child has then already been
        // reaped, so pid_ is cleared to keep later calls from signalling that pid.
        if (waitForExit(pid_, 0ms)) {
            pid_ = -1;
            return failWith("pulseaudio ended during start-up");
        }
        if (runBounded({"pactl", "info"}, 2s) == 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return failWith("pulseaudio did not answer within 10 s");
}

void PulseServer::pointEnvironmentHere()
{
    const std::string dir = runtimeDir_.string();
    // These values line up with kClientVariables by index. The old value of each variable, or its
    // absence, is saved so the destructor can restore it.
    const std::string values[] = {dir, "unix:" + dir + "/pulse/native", dir + "/client-cookie"};
    for (size_t i = 0; i < std::size(kClientVariables); ++i) {
        const char *old = std::getenv(kClientVariables[i]);
        savedEnvironment_[kClientVariables[i]] =
            old ? std::optional<std::string>(old) : std::nullopt;
        setenv(kClientVariables[i], values[i].c_str(), 1);
    }
}

void PulseServer::restoreEnvironment()
{
    for (const auto &[name, value] : savedEnvironment_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    savedEnvironment_.clear();
}

bool PulseServer::pactl(const std::vector<std::string> &args, std::string *output)
{
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The whole pactl run is bounded at 5 s. The error message repeats the arguments after "pactl
    // failed:".
    if (runBounded(argv, kPactlLimit, output) == 0)
        return true;
    return failWith("pactl failed:" + [&] {
        std::string line;
        for (const std::string &arg : args)
            line += " " + arg;
        return line;
    }());
}

bool PulseServer::setDefaultSource(const std::string &source)
{
    return pactl({"set-default-source", source});
}

std::optional<uint32_t> PulseServer::loadModule(const std::string &module,
                                                const std::string &arguments)
{
    std::string output;
    if (!pactl({"load-module", module, arguments}, &output))
        return std::nullopt;
    // load-module prints the new module's index, and strtoul reads its leading digits: "17\n"
    // gives 17. Output with no leading digits gives 0.
    return static_cast<uint32_t>(std::strtoul(output.c_str(), nullptr, 10));
}

std::optional<std::vector<std::string>> PulseServer::recordStreamSources()
{
    std::string sources, streams;
    if (!pactl({"list", "short", "sources"}, &sources) ||
        !pactl({"list", "short", "source-outputs"}, &streams))
        return std::nullopt;
    const auto sourceNames = secondColumnByIndex(sources);
    std::vector<std::string> names;
    // Maps each recording stream's source index to that source's name, or "#index" when the source
    // is not listed. The order follows the string order of the stream indexes, so "10" comes
    // before "9".
    for (const auto &[stream, source] : secondColumnByIndex(streams)) {
        const auto named = sourceNames.find(source);
        names.push_back(named != sourceNames.end() ? named->second : "#" + source);
    }
    return names;
}

bool PulseServer::addPipeSource(const std::string &name, uint32_t rate)
{
    const std::filesystem::path fifo = runtimeDir_ / (name + ".fifo");
    // The module is given the FIFO path and a mono s16le format at `rate`, matching the int16_t
    // samples that writeToPipe sends.
    if (!loadModule("module-pipe-source", "source_name=" + name + " file=" + fifo.string() +
                                              " format=s16le channels=1 rate=" +
                                              std::to_string(rate)))
        return false;
    // The server holds the FIFO open for reading, so this open never waits.
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWith("cannot open " + fifo.string());
    pipes_[name] = fd;
    return true;
}

bool PulseServer::writeToPipe(const std::string &name, std::span<const int16_t> samples,
                              std::chrono::milliseconds limit)
{
    const auto pipe = pipes_.find(name);
    if (pipe == pipes_.end())
        return failWith("no pipe source " + name);
    const auto deadline = Clock::now() + limit;
    // The limit covers the whole write, not each chunk. A partial write advances past the bytes
    // taken, and a full pipe (EAGAIN) waits for POLLOUT until the deadline.
    auto bytes = std::as_bytes(samples);
    while (!bytes.empty()) {
        const ssize_t written = write(pipe->second, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return failWith("cannot write into " + name);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd writable{pipe->second, POLLOUT, 0};
        if (left.count() <= 0 || poll(&writable, 1, static_cast<int>(left.count())) == 0)
            return failWith("the server did not read " + name + " in time");
    }
    return true;
}

void PulseServer::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // The server is reaped here and pid_ is cleared, so the destructor then only cleans up the
    // environment, pipes and folder.
    waitForExit(pid_, kStopLimit);
    pid_ = -1;
    running_ = false;
}

void PulseServer::suspend()
{
    // SIGSTOP freezes the server while leaving it alive. The flag keeps suspend and resume from
    // being applied twice.
    if (pid_ > 0 && !suspended_ && ::kill(pid_, SIGSTOP) == 0)
        suspended_ = true;
}

void PulseServer::resume()
{
    if (pid_ > 0 && suspended_ && ::kill(pid_, SIGCONT) == 0)
        suspended_ = false;
}

} // namespace selvane::testing

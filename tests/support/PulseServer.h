#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selvane::testing {

// A private PulseAudio server for one test: its own runtime folder, the
// modules the test asks for, and nothing of the user's sound setup.
//
// Construction starts the server and waits (bounded) until it answers; then
// the process environment points every new sound server client of this
// process (the engine included) at it, until the PulseServer is destroyed,
// which stops the server by its pid and restores the environment. One
// server at a time per process; a second PulseServer takes over the
// environment while it lives.
//
//     PulseServer server({"module-sine-source source_name=sine432 rate=44100 frequency=432"});
//     ASSERT_TRUE(server.running()) << server.error();
//     server.setDefaultSource("sine432");
//
// `module-sine-source` plays a sine of amplitude 0.5. A null sink
// ("module-null-sink sink_name=out") brings its monitor source "out.monitor".
// A pipe source (addPipeSource) plays exactly the samples written to it, as
// fast as they are written.
//
// Every wait is bounded; failures are reported through return values and
// error(), never by exceptions, so a test can ASSERT on them.
class PulseServer {
public:
    // Each module is one "-L" argument: the module name and its arguments.
    explicit PulseServer(const std::vector<std::string> &modules = {});
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // Started and answering (and not killed since).
    bool running() const { return running_; }
    // Why the last failing step failed, with the end of the server's log.
    const std::string &error() const { return error_; }
    const std::filesystem::path &runtimeDir() const { return runtimeDir_; }
    pid_t pid() const { return pid_; }

    // Runs `pactl args...` against this server (bounded); true on success.
    bool pactl(const std::vector<std::string> &args, std::string *output = nullptr);
    bool setDefaultSource(const std::string &source);
    // Loads a module at run time; its index, or std::nullopt.
    std::optional<uint32_t> loadModule(const std::string &module, const std::string &arguments);

    // The source of each record stream the server runs (its source
    // outputs), by server name; std::nullopt when pactl fails.
    std::optional<std::vector<std::string>> recordStreamSources();

    // Adds a 16-bit mono pipe source named `name` at `rate` Hz.
    bool addPipeSource(const std::string &name, uint32_t rate = 44100);
    // Writes samples into that source's FIFO, waiting at most `limit`.
    bool writeToPipe(const std::string &name, std::span<const int16_t> samples,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The server vanishes at once, as a crashed one would (SIGKILL).
    void kill();
    // The server stops answering but keeps its socket, as a hung one
    // would (SIGSTOP); resume() lets it go on.
    void suspend();
    void resume();

private:
    bool start(const std::vector<std::string> &modules);
    bool waitUntilAnswering();
    bool failWith(const std::string &what);
    void pointEnvironmentHere();
    void restoreEnvironment();

    std::filesystem::path runtimeDir_;
    pid_t pid_ = -1;
    bool running_ = false;
    bool suspended_ = false;
    std::string error_;
    std::map<std::string, int> pipes_; // source name -> FIFO writing end
    std::map<std::string, std::optional<std::string>> savedEnvironment_;
};

} // namespace selvane::testing

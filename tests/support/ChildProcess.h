#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::testing {

// Starts `argv` (looked up on PATH) with the current environment plus
// `extraEnvironment` ("NAME=value"; later entries win), its output and
// errors appended to `logFile`. Returns the child's pid, or -1.
pid_t spawnProcess(const std::vector<std::string> &argv,
                   const std::vector<std::string> &extraEnvironment,
                   const std::filesystem::path &logFile);

// Runs `argv` to its end, killing it when it takes longer than `limit`.
// Returns its exit status, or -1 when it could not start, was killed or
// died by a signal. Its standard output goes into *output when given.
int runBounded(const std::vector<std::string> &argv, std::chrono::milliseconds limit,
               std::string *output = nullptr);

// Waits up to `limit` for child `pid` to end and reaps it. Returns its wait
// status (-1 when it was reaped elsewhere), or std::nullopt while it runs.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit);

} // namespace selvane::testing

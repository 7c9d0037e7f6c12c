#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>

namespace selvane::cli {

constexpr unsigned kMostJobs = 1024; // the highest --jobs taken

// --jobs when not given: one per core.
unsigned defaultJobs();

// Checks a tuning of A4 in Hz (--to, --from): a number from 220 to 880.
CLI::Validator tuningValidator();

// Parses the command line into `app`, then runs `check`, which throws a
// CLI::ParseError for arguments that parse but do not fit together (checked
// after parsing, so that an unknown option is what gets reported). Prints
// `help` for --help, the version for --version, and a usage error as
// "<program>: <what>" with a pointer to --help. Returns the exit status when
// the program should end now, nothing when it should go on.
std::optional<int> parseArguments(CLI::App &app, int argc, const char *const *argv,
                                  const char *help, const std::function<void()> &check);

} // namespace selvane::cli

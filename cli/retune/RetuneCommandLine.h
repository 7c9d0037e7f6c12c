#pragma once

#include "ExitStatus.h"
#include "OutputPlan.h"
#include "RetuneMethod.h"

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace selvane::cli {

struct RetuneOptions {
    std::vector<std::filesystem::path> paths; // files and folders, in command-line order
    retune::OutputChoice output;              // its toHz is the target
    std::optional<double> fromHz;
    retune::RetuneMethod method = retune::RetuneMethod::KeepTempo;
    unsigned jobs = 1; // files at the same time, >= 1
    bool dryRun = false;
    bool json = false;
    bool force = false;
    bool quiet = false;
};

// The options of a run, or the status to exit with at once: 0 after --help
// or --version, kExitWrongArguments after a usage error (on standard error,
// starting with "selvane-retune: ").
std::variant<RetuneOptions, int> parseRetuneCommandLine(int argc, const char *const *argv);

} // namespace selvane::cli

#pragma once

#include "MeasurementFigures.h"
#include "RetuneFailure.h"
#include "RetuneMethod.h"

#include "SpectrumTransform.h"
#include "TuningEstimate.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvane::retune {

struct RetuneRequest {
    std::filesystem::path input;
    std::filesystem::path output;
    double toHz = kTargetA4;
    std::optional<double> fromHz; // the input's tuning as given; measured when empty
    RetuneMethod method = RetuneMethod::KeepTempo;
    bool force = false;  // replace an existing output; write one already at the target
    bool dryRun = false; // measure and check, write nothing
    const std::atomic<bool> *stop = nullptr; // see RetuneSettings::stop
    // Told the share of the whole job done so far (0..1), often and on the
    // job's thread; may be empty.
    std::function<void(double share)> progress;
};

// A file whose tuning is this close to the target is not written, unless forced.
constexpr double kAlreadyAtTargetCents = 0.5;

struct RetuneResult {
    double fromHz = 0.0;      // the input's A4, as given or measured
    bool fromMeasured = false;
    double shiftCents = 0.0;  // from fromHz to the target
    bool written = false;     // false after a dry run
    bool alreadyAtTarget = false; // within kAlreadyAtTargetCents: not written
    TuningEstimate outputTuning; // measured in the written file
    std::vector<std::string> notes; // what the output could not keep as the input has it
};

using RetuneOutcome = std::variant<RetuneResult, RetuneFailure>;

// One file's retuning: its tuning measured (unless given; an unreliable
// estimate is refused), the output written under a temporary name, measured
// again, then given its name. A file already at the target is not written
// unless `force`. Never overwrites without `force`; on failure nothing
// remains. Never throws.
[[nodiscard]] RetuneOutcome retuneFile(const RetuneRequest &request, SpectrumTransform &transform);

} // namespace selvane::retune

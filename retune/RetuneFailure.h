#pragma once

#include "AnalysisOutcome.h"
#include "ErrorText.h"

#include <filesystem>
#include <string>

namespace selvane::retune {

// Why a file was not retuned: a short keyword the outputs show ("exists",
// "no reliable tuning", "corrupt stream", ...) and one line of detail.
struct RetuneFailure {
    std::string reason;
    std::string detail;
};

// A decoding or analysis failure, under the keyword selvane-analyze uses.
inline RetuneFailure fromAnalysis(const analysis::Failure &failure)
{
    return {std::string(analysis::reasonKeyword(failure.reason)), failure.detail};
}

// "cannot write" with the path and the system's reason (an errno).
inline RetuneFailure writeFailure(const std::filesystem::path &path, int error)
{
    return {"cannot write", path.string() + ": " + systemErrorText(error)};
}

// The failure of work stopped on request (RetuneRequest::stop).
inline RetuneFailure interruptedFailure()
{
    return {"interrupted", ""};
}

} // namespace selvane::retune

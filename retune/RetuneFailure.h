#pragma once

#include "AnalysisOutcome.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace selvane::retune {

// Why a file was not retuned.
enum class RetuneFailureReason {
    // The input's own faults, as selvane-analyze names them.
    Missing,
    Unreadable,
    NotAudio,
    NoAudioStream,
    UnsupportedCodec,
    CorruptStream,
    Empty,
    AnalysisFailed,
    NoReliableTuning,       // no steady pitch to measure the tuning by
    // The output refused before any work.
    Exists,                 // a file is there already (no --force)
    OverwritesTheInput,     // the output is the input itself
    OverwritesAnotherInput, // the output is one of the other inputs
    OutputTaken,            // another input writes the same output
    UnknownOutputFormat,    // no format, encoder or channel count to write it with
    VideoOutOfStep,         // --resample would put copied video out of step
    // The work failing midway.
    CannotEncode,           // the encoder or the conversion refused
    CannotRetune,           // the pitch shift and encoding chain failed
    CannotWrite,            // the output file or its folder (a full disk, permissions)
    CannotReadOutput,       // the written file does not decode
    OutOfMemory,
    Failed,                 // anything else
    Interrupted,            // stopped on request; keep last
};

// The short keyword the outputs show and callers match: "exists", "video out
// of step", "no reliable tuning", ...
[[nodiscard]] std::string_view reasonKeyword(RetuneFailureReason reason);

struct RetuneFailure {
    RetuneFailureReason reason;
    std::string detail; // one line saying what exactly went wrong; may be empty
};

// A decoding or analysis failure, under the keyword selvane-analyze uses;
// an analysis stopped on request is interrupted work.
[[nodiscard]] RetuneFailure fromAnalysis(const analysis::Failure &failure);

// "cannot write" with the path and the system's reason (an errno).
[[nodiscard]] RetuneFailure writeFailure(const std::filesystem::path &path, int error);

// The failure of work stopped on request (RetuneRequest::stop).
[[nodiscard]] RetuneFailure interruptedFailure();

} // namespace selvane::retune

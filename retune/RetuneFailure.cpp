/*
 * Gives each retune failure reason the short keyword that reports show, and builds failures for
 * common cases: analysis failures mapped reason for reason, write errors carrying the path and
 * system error text, and interruptions. fromAnalysis lets inputs that failed during discovery
 * carry their cause into the retune results unchanged.
 */
#include "RetuneFailure.h"

#include "ErrorText.h"

namespace selvane::retune {

std::string_view reasonKeyword(RetuneFailureReason reason)
{
    using R = RetuneFailureReason;
    switch (reason) {
    case R::Missing: return "missing";
    case R::Unreadable: return "unreadable";
    case R::NotAudio: return "not audio";
    case R::NoAudioStream: return "no audio stream";
    case R::UnsupportedCodec: return "unsupported codec";
    case R::CorruptStream: return "corrupt stream";
    case R::Empty: return "empty";
    case R::AnalysisFailed: return "analysis failed";
    case R::NoReliableTuning: return "no reliable tuning";
    case R::Exists: return "exists";
    case R::OverwritesTheInput: return "would overwrite the input";
    case R::OverwritesAnotherInput: return "would overwrite an input";
    case R::OutputTaken: return "output taken";
    case R::UnknownOutputFormat: return "unknown output format";
    case R::VideoOutOfStep: return "video out of step";
    case R::CannotEncode: return "cannot encode";
    case R::CannotRetune: return "cannot retune";
    case R::CannotWrite: return "cannot write";
    case R::CannotReadOutput: return "cannot read the output";
    case R::OutOfMemory: return "out of memory";
    case R::Failed: return "failed";
    case R::Interrupted: return "interrupted";
    }
    // Reached only for a value outside the enumeration.
    return "failed";
}

RetuneFailure fromAnalysis(const analysis::Failure &failure)
{
    using A = analysis::FailureReason;
    using R = RetuneFailureReason;
    switch (failure.reason) {
    case A::Missing: return {R::Missing, failure.detail};
    case A::Unreadable: return {R::Unreadable, failure.detail};
    case A::NotAudio: return {R::NotAudio, failure.detail};
    case A::NoAudioStream: return {R::NoAudioStream, failure.detail};
    case A::UnsupportedCodec: return {R::UnsupportedCodec, failure.detail};
    case A::CorruptStream: return {R::CorruptStream, failure.detail};
    case A::Empty: return {R::Empty, failure.detail};
    case A::AnalysisFailed: return {R::AnalysisFailed, failure.detail};
    // Cancelled becomes the same Interrupted failure that stopping a retune gives, and the
    // analysis detail is dropped.
    case A::Cancelled: return interruptedFailure();
    }
    // A reason outside the enumeration is reported as a failed analysis, keeping its detail.
    return {R::AnalysisFailed, failure.detail};
}

RetuneFailure writeFailure(const std::filesystem::path &path, int error)
{
    // The detail is the path, a colon, then the text for the errno value passed in.
    return {RetuneFailureReason::CannotWrite, path.string() + ": " + systemErrorText(error)};
}

RetuneFailure interruptedFailure()
{
    // The detail is empty; the keyword "interrupted" says it all.
    return {RetuneFailureReason::Interrupted, ""};
}

} // namespace selvane::retune

/*
 * Maps each FailureReason to the lower-case keyword the outputs name it by, one case per
 * enumerator.
 */
#include "AnalysisOutcome.h"

namespace selvane::analysis {

std::string_view reasonKeyword(FailureReason reason)
{
    switch (reason) {
    case FailureReason::Missing: return "missing";
    case FailureReason::Unreadable: return "unreadable";
    case FailureReason::NotAudio: return "not audio";
    case FailureReason::NoAudioStream: return "no audio stream";
    case FailureReason::UnsupportedCodec: return "unsupported codec";
    case FailureReason::CorruptStream: return "corrupt stream";
    case FailureReason::Empty: return "empty";
    case FailureReason::AnalysisFailed: return "analysis failed";
    case FailureReason::Cancelled: return "cancelled";
    }
    // A value outside the enumerators, as a cast integer could give, is reported like any other
    // unexplained failure.
    return "analysis failed";
}

} // namespace selvane::analysis

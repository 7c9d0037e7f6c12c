#pragma once

#include "TuningDetails.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selvane::analysis {

// Why a file could not be analysed.
enum class FailureReason {
    Missing,          // no such file or folder
    Unreadable,       // exists but cannot be read (permissions, I/O error, not a regular file)
    NotAudio,         // no container format recognises the bytes
    NoAudioStream,    // a media file without audio (an image, a video-only file)
    UnsupportedCodec, // an audio stream no installed decoder handles
    CorruptStream,    // the audio stream fails to decode, or ends before its declared end
    Empty,            // no audio samples to analyse
    AnalysisFailed,   // anything else (out of memory)
    Cancelled,        // stopped on request before the end
};

// The reason as the outputs name it: "missing", "not audio", "corrupt stream", ...
std::string_view reasonKeyword(FailureReason reason);

struct Failure {
    FailureReason reason;
    std::string detail; // one line saying what exactly went wrong; may be empty
};

// What the file holds, as its container and decoder describe it.
struct SourceInfo {
    int sampleRate = 0;                    // Hz, before resampling
    int channels = 0;                      // before the mix-down to mono
    std::optional<double> durationSeconds; // unknown for some streams
};

struct Analysis {
    float reference = 0.0f;      // Hz: the reference pitch the search found
    bool referenceVerdict432 = false; // the search's own verdict: 430 <= reference < 435
    bool verdict432 = false;     // the verdict: a reliable tuning from 430 up to 435 Hz
    int transforms = 0;          // 32,768-sample transforms summed
    double secondsAnalysed = 0.0; // audio those transforms cover (without padding)
    bool zeroPadded = false;     // the audio was shorter than one transform
    TuningEstimate tuning;       // finer than the reference, with its confidence
    TuningDetails tuningDetails; // the pitches' deviations and the timeline; overall == tuning
    SourceInfo source;
    // What the analysis had to leave out, for the user, one line each: a
    // damaged end ("decoding fails at 134.98 s (...); the last 0.02 s are
    // left out").
    std::vector<std::string> notes;
};

using AnalysisOutcome = std::variant<Analysis, Failure>;

} // namespace selvane::analysis

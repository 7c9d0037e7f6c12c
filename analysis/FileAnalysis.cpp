/*
 * Decodes one input and measures its tuning. analyseFile opens the path and passes a name hint to
 * analyseBytes, which turns running out of memory into a Failure. decodeAndAnalyse streams decoded
 * samples into a SpectrumAccumulator while reporting progress. It then runs the reference search
 * on the summed spectrum and fills an Analysis from the accumulator and the decoder's source
 * details.
 */
#include "FileAnalysis.h"

#include "AudioDecoder.h"
#include "SpectrumAccumulator.h"

#include "ReferenceSearch.h"

#include <algorithm>
#include <new>

namespace selvane::analysis {
namespace {

const NoteTable &noteTable()
{
    // Built on first use and shared by every later analysis; C++ makes this initialisation run
    // once even across threads.
    static const NoteTable table = buildNoteTable();
    return table;
}


// The seconds the analysis will decode: the source's length, or less when
// a capture length ends it earlier; 0 when the source does not tell.
double expectedSeconds(const SourceInfo &source, const AnalysisOptions &options)
{
    // Example: duration 200 s, offset 30 s, capture 60 s gives 90 s; an unknown duration stays 0
    // even when a capture length is set.
    double seconds = source.durationSeconds.value_or(0.0);
    if (options.captureSeconds && seconds > 0.0)
        seconds = std::min(seconds, options.offsetSeconds + *options.captureSeconds);
    return seconds;
}

AnalysisOutcome decodeAndAnalyse(ByteSource &bytes, const std::string &nameHint,
                                 const AnalysisOptions &options, SpectrumTransform &transform,
                                 const ProgressReport &report)
{
    auto opened = AudioDecoder::open(bytes, nameHint);
    if (auto *failure = std::get_if<Failure>(&opened))
        return *failure;
    AudioDecoder &decoder = *std::get<std::unique_ptr<AudioDecoder>>(opened);

    SpectrumAccumulator accumulator(transform, options);
    DecodeProgress progress{0.0, expectedSeconds(decoder.source(), options)};
    uint64_t samplesDecoded = 0;
    bool cancelled = false;
    // Receives each block of decoded samples. A report returning false marks the run cancelled and
    // stops decoding; otherwise the accumulator decides whether decoding goes on.
    auto consume = [&](std::span<const int16_t> samples) {
        samplesDecoded += samples.size();
        // The seconds come from the sample count divided by kRecordRate.
        progress.secondsDecoded = static_cast<double>(samplesDecoded) / kRecordRate;
        if (report && !report(progress)) {
            cancelled = true;
            return false;
        }
        return accumulator.consume(samples);
    };
    // A decoding failure wins over cancellation; cancellation is only checked once decode has
    // returned without one.
    if (auto failure = decoder.decode(consume))
        return *failure;
    if (cancelled)
        return Failure{FailureReason::Cancelled, "stopped before the end"};
    // finish must come before sawAudio and the results are read.
    accumulator.finish();
    if (!accumulator.sawAudio())
        return Failure{FailureReason::Empty, options.offsetSeconds > 0.0
                                                 ? "no audio after the offset"
                                                 : "the audio stream holds no samples"};

    Analysis analysis;
    analysis.reference = searchReference(noteTable(), accumulator.spectrumSum(), kAnalysisBinWidth);
    analysis.referenceVerdict432 = is432(analysis.reference);
    // Full tuning details are computed only when requested; otherwise only the overall estimate is
    // filled in.
    if (options.tuningDetails)
        analysis.tuningDetails = accumulator.tuningDetails();
    else
        analysis.tuningDetails.overall = accumulator.tuningEstimate();
    analysis.tuning = analysis.tuningDetails.overall;
    analysis.verdict432 = isTuned432(analysis.tuning);
    analysis.transforms = accumulator.transforms();
    analysis.secondsAnalysed = accumulator.secondsAnalysed();
    analysis.zeroPadded = accumulator.zeroPadded();
    analysis.source = decoder.source();
    // A damaged end becomes a note on a successful analysis rather than a failure.
    if (decoder.damagedEnd())
        analysis.notes.push_back(*decoder.damagedEnd());
    return analysis;
}

} // namespace

AnalysisOutcome analyseBytes(ByteSource &bytes, const std::string &nameHint,
                             const AnalysisOptions &options, SpectrumTransform &transform,
                             const ProgressReport &report)
{
    // Only std::bad_alloc is turned into a value here.
    try {
        return decodeAndAnalyse(bytes, nameHint, options, transform, report);
    } catch (const std::bad_alloc &) {
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    }
}

AnalysisOutcome analyseFile(const std::filesystem::path &path, const AnalysisOptions &options,
                            SpectrumTransform &transform, const ProgressReport &report)
{
    auto opened = openInput(path);
    if (auto *failure = std::get_if<Failure>(&opened))
        return *failure;
    // Standard input has no useful file name, so an empty hint leaves the format to be recognised
    // from the bytes alone.
    const std::string nameHint = isStandardInput(path) ? "" : path.filename().string();
    return analyseBytes(*std::get<std::unique_ptr<ByteSource>>(opened), nameHint, options,
                        transform, report);
}

} // namespace selvane::analysis

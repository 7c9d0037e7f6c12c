#include "FileAnalysis.h"

#include "AudioDecoder.h"
#include "SpectrumAccumulator.h"

#include "ReferenceSearch.h"

#include <new>

namespace selvane::analysis {
namespace {

const NoteTable &noteTable()
{
    static const NoteTable table = buildNoteTable();
    return table;
}

AnalysisOutcome decodeAndAnalyse(ByteSource &bytes, const std::string &nameHint,
                                 const AnalysisOptions &options, SpectrumTransform &transform)
{
    auto opened = AudioDecoder::open(bytes, nameHint);
    if (auto *failure = std::get_if<Failure>(&opened))
        return *failure;
    AudioDecoder &decoder = *std::get<std::unique_ptr<AudioDecoder>>(opened);

    SpectrumAccumulator accumulator(transform, options);
    if (auto failure = decoder.decode(
            [&](std::span<const int16_t> samples) { return accumulator.consume(samples); }))
        return *failure;
    accumulator.finish();
    if (!accumulator.sawAudio())
        return Failure{FailureReason::Empty, options.offsetSeconds > 0.0
                                                 ? "no audio after the offset"
                                                 : "the audio stream holds no samples"};

    Analysis analysis;
    analysis.reference = searchReference(noteTable(), accumulator.spectrumSum(), kAnalysisBinWidth);
    analysis.verdict432 = is432(analysis.reference);
    analysis.tuning = accumulator.tuning();
    analysis.transforms = accumulator.transforms();
    analysis.secondsAnalysed = accumulator.secondsAnalysed();
    analysis.zeroPadded = accumulator.zeroPadded();
    analysis.source = decoder.source();
    return analysis;
}

} // namespace

AnalysisOutcome analyseBytes(ByteSource &bytes, const std::string &nameHint,
                             const AnalysisOptions &options, SpectrumTransform &transform)
{
    try {
        return decodeAndAnalyse(bytes, nameHint, options, transform);
    } catch (const std::bad_alloc &) {
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    }
}

AnalysisOutcome analyseFile(const std::filesystem::path &path, const AnalysisOptions &options,
                            SpectrumTransform &transform)
{
    auto opened = FileByteSource::open(path);
    if (auto *failure = std::get_if<Failure>(&opened))
        return *failure;
    return analyseBytes(*std::get<std::unique_ptr<FileByteSource>>(opened),
                        path.filename().string(), options, transform);
}

} // namespace selvane::analysis

/*
 * Helpers that run the analysis the way the tool does, and work out expected results on their own.
 * analyse gives each call a fresh SpectrumTransform. decodedSamples opens the file, collects every
 * block the decoder hands over and throws std::runtime_error on any failure. referenceOfSamples
 * sums the spectra of fixed-size transforms and searches them for a reference, without decoding.
 */
#include "AnalysisTestSupport.h"

#include "AudioDecoder.h"
#include "FileAnalysis.h"

#include "DisplayText.h"
#include "MeasurementCycle.h"
#include "ReferenceSearch.h"
#include "SpectrumTransform.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace selvane::analysis::testing {

AnalysisOutcome analyse(const std::filesystem::path &path, const AnalysisOptions &options)
{
    SpectrumTransform transform;
    return analyseFile(path, options, transform);
}

std::vector<int16_t> decodedSamples(const std::filesystem::path &path)
{
    // Both open calls return a variant whose alternative 0 is the owning pointer; any other
    // alternative is a failure and is turned into an exception here.
    auto bytes = FileByteSource::open(path);
    if (!std::holds_alternative<std::unique_ptr<FileByteSource>>(bytes))
        throw std::runtime_error("cannot open " + path.string());
    auto decoder = AudioDecoder::open(*std::get<0>(bytes), path.filename().string());
    if (!std::holds_alternative<std::unique_ptr<AudioDecoder>>(decoder))
        throw std::runtime_error("cannot decode " + path.string());
    std::vector<int16_t> samples;
    // Returning true keeps the decoder going, so every block is appended in order.
    const auto failure = std::get<0>(decoder)->decode([&](std::span<const int16_t> block) {
        samples.insert(samples.end(), block.begin(), block.end());
        return true;
    });
    if (failure)
        throw std::runtime_error(path.string() + ": " + failure->detail);
    return samples;
}

float referenceOfSamples(const std::vector<int16_t> &samples)
{
    SpectrumTransform transform;
    auto frame = std::make_unique<SpectrumCells>();
    auto sum = std::make_unique<SpectrumCells>();
    // One buffer is reused and cleared on each pass, so a short final chunk is zero-padded.
    std::vector<int16_t> padded(kTransformSamples, 0);
    // Only whole transforms count, and trailing samples are dropped. With 2.5 transforms' worth of
    // samples, two are summed; with fewer than one, the loop still runs once, with count equal to
    // the sample count (all zeros when empty).
    const size_t whole = samples.size() / kTransformSamples;
    for (size_t t = 0; t < std::max<size_t>(whole, 1); ++t) {
        const size_t begin = t * kTransformSamples;
        const size_t count = std::min<size_t>(kTransformSamples, samples.size() - begin);
        std::fill(padded.begin(), padded.end(), 0);
        std::copy_n(samples.begin() + static_cast<ptrdiff_t>(begin), count, padded.begin());
        transform.compute(padded.data(), frame->data());
        addSpectrum(*sum, *frame);
    }
    return searchReference(buildNoteTable(), *sum, kAnalysisBinWidth);
}

std::string referenceTextOf(const AnalysisOutcome &outcome)
{
    if (const auto *failure = std::get_if<Failure>(&outcome))
        return "failed: " + std::string(reasonKeyword(failure->reason)) + ": " + failure->detail;
    return referenceText(std::get<Analysis>(outcome).reference, ".");
}

} // namespace selvane::analysis::testing

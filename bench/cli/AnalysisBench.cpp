// Seconds of audio analysed per second of CPU, end to end (decode, resample,
// transforms, search), for a 3-minute stereo 44,100 Hz piece as WAV, FLAC
// and MP3, and the share of that CPU time the decoding takes.

#include "AudioDecoder.h"
#include "FileAnalysis.h"
#include "TestAudio.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

using namespace selvane;
namespace fs = std::filesystem;

namespace {

constexpr double kPieceSeconds = 180.0;

// A chord of plucked-string notes with a little independent noise per
// channel, so the encoders meet something like music rather than pure sines.
const std::map<std::string, fs::path> &pieces()
{
    static testaudio::TempFolder folder;
    static const std::map<std::string, fs::path> files = [] {
        testaudio::ToneSpec tone;
        for (double note : {216.0, 272.2, 323.6, 432.0}) {
            auto partials = testaudio::harmonicNote(note, 0.12, 4);
            tone.partials.insert(tone.partials.end(), partials.begin(), partials.end());
        }
        tone.seconds = kPieceSeconds;
        tone.channels = 2;
        tone.noise = 0.01;
        const fs::path wav = folder / "piece.wav";
        testaudio::writeWav(wav, testaudio::makeTone(tone), tone.rate, tone.channels);
        testaudio::convertWithFfmpeg(wav, folder / "piece.flac");
        testaudio::convertWithFfmpeg(wav, folder / "piece.mp3", {"-b:a", "192k"});
        return std::map<std::string, fs::path>{
            {"wav", wav}, {"flac", folder / "piece.flac"}, {"mp3", folder / "piece.mp3"}};
    }();
    return files;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Decoding and resampling alone, the samples thrown away; whether the
// file decoded whole.
bool decodeOnly(const fs::path &file)
{
    auto bytes = std::get<std::unique_ptr<analysis::FileByteSource>>(analysis::FileByteSource::open(file));
    auto decoder = std::get<std::unique_ptr<analysis::AudioDecoder>>(
        analysis::AudioDecoder::open(*bytes, file.filename().string()));
    return !decoder->decode([](std::span<const int16_t> samples) {
        benchmark::DoNotOptimize(samples.data());
        return true;
    });
}

void BM_AnalyseFile(benchmark::State &state, const std::string &format)
{
    const fs::path &file = pieces().at(format);
    SpectrumTransform transform;
    double analyseCpu = 0.0, decodeCpu = 0.0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        auto outcome = analysis::analyseFile(file, {}, transform);
        analyseCpu += threadCpuSeconds() - start;
        if (!std::holds_alternative<analysis::Analysis>(outcome))
            state.SkipWithError("the piece was not analysed");
        benchmark::DoNotOptimize(outcome);

        state.PauseTiming();
        const double decodeStart = threadCpuSeconds();
        if (!decodeOnly(file))
            state.SkipWithError("the piece was not decoded");
        decodeCpu += threadCpuSeconds() - decodeStart;
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["x_realtime_per_core"] = kPieceSeconds * iterations / analyseCpu;
    state.counters["decode_share"] = decodeCpu / analyseCpu;
}

BENCHMARK_CAPTURE(BM_AnalyseFile, wav, std::string("wav"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalyseFile, flac, std::string("flac"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalyseFile, mp3, std::string("mp3"))->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

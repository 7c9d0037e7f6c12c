// Seconds of audio retuned per second of CPU for a 3-minute stereo 44.1 kHz
// 16-bit FLAC: decoding, the pitch moved (resampled, or shifted with the
// tempo kept), encoding to FLAC. And the whole job of one file as the
// program runs it: the input measured, retuned, the output measured.

#include "AudioRetuning.h"
#include "RetuneJob.h"
#include "TestAudio.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace selvane;
namespace fs = std::filesystem;

namespace {

constexpr double kPieceSeconds = 180.0;

testaudio::TempFolder &folder()
{
    static testaudio::TempFolder made;
    return made;
}

// Chords of plucked-string notes tuned to 438.5 Hz with a little noise per
// channel, so the encoder and the stretcher meet something like music.
const fs::path &piece()
{
    static const fs::path file = [] {
        testaudio::ToneSpec tone;
        for (double note : {219.25, 276.3, 328.5, 438.5}) {
            auto partials = testaudio::harmonicNote(note, 0.12, 4);
            tone.partials.insert(tone.partials.end(), partials.begin(), partials.end());
        }
        tone.seconds = kPieceSeconds;
        tone.channels = 2;
        tone.noise = 0.01;
        const fs::path wav = folder() / "piece.wav";
        testaudio::writeWav(wav, testaudio::makeTone(tone), tone.rate, tone.channels);
        testaudio::convertWithFfmpeg(wav, folder() / "piece.flac", {"-sample_fmt", "s16"});
        fs::remove(wav);
        return folder() / "piece.flac";
    }();
    return file;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

void BM_WriteRetuned(benchmark::State &state, retune::RetuneMethod method)
{
    const fs::path &input = piece();
    const fs::path output = folder() / "out.flac";
    double cpu = 0.0;
    for (auto _ : state) {
        const int fd = ::open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const double start = threadCpuSeconds();
        retune::RetuneSettings settings;
        settings.pitchRatio = 432.0 / 438.5;
        settings.method = method;
        auto failure = retune::writeRetuned(input, fd, output, settings, "bench");
        cpu += threadCpuSeconds() - start;
        ::close(fd);
        if (failure)
            state.SkipWithError(failure->detail.c_str());
    }
    state.counters["x_realtime_per_core"] = kPieceSeconds * state.iterations() / cpu;
}

void BM_RetuneFile(benchmark::State &state, retune::RetuneMethod method)
{
    retune::RetuneRequest request;
    request.input = piece();
    request.output = folder() / "job.432.flac";
    request.method = method;
    request.force = true;
    SpectrumTransform transform;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        auto outcome = retune::retuneFile(request, transform);
        cpu += threadCpuSeconds() - start;
        if (auto *failure = std::get_if<retune::RetuneFailure>(&outcome))
            state.SkipWithError(failure->detail.c_str());
    }
    state.counters["x_realtime_per_core"] = kPieceSeconds * state.iterations() / cpu;
}

BENCHMARK_CAPTURE(BM_WriteRetuned, resample, retune::RetuneMethod::Resample)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteRetuned, keep_tempo, retune::RetuneMethod::KeepTempo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_RetuneFile, resample, retune::RetuneMethod::Resample)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RetuneFile, keep_tempo, retune::RetuneMethod::KeepTempo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();

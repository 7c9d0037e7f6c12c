// The real-time pitch shifters the live path could use, side by side on the
// same music: the CPU each takes per second of stereo 44.1 kHz audio, and
// where its output lands, judged by matching the steady partials of input
// and output (an estimator can be fooled by smearing; partials cannot).
// Counters: cpu_percent (of one core, in real time), cents_off (weighted
// median deviation of the output's partials from input × ratio), partials
// (matched). SELVANE_LISTEN_MUSIC names raw stereo 44.1 kHz float music to
// use instead of the synthetic (ffmpeg -i song.ogg -t 20 -ac 2 -ar 44100
// -f f32le song.f32).

#include "MusicSignals.h"
#include "SpectrumTransform.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>
extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using RubberBand::RubberBandStretcher;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBlock = 441; // the path's 10-ms fragments
constexpr double kRatio = 432.0 / 440.0;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Interleaved stereo in; appends interleaved stereo out.
using Shifter = std::function<void(const float *in, int frames, std::vector<float> &out)>;

Shifter rubberBand(RubberBandStretcher::Options options, double timeRatio, double pitchScale)
{
    auto stretcher = std::make_shared<RubberBandStretcher>(
        kRate, kChannels, options | RubberBandStretcher::OptionProcessRealTime);
    stretcher->setTimeRatio(timeRatio);
    stretcher->setPitchScale(pitchScale);
    stretcher->setMaxProcessSize(8192);
    auto planes =
        std::make_shared<std::vector<std::vector<float>>>(kChannels, std::vector<float>(8192));
    return [stretcher, planes](const float *in, int frames, std::vector<float> &out) {
        float *pointers[kChannels] = {(*planes)[0].data(), (*planes)[1].data()};
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < kChannels; ++c)
                pointers[c][i] = in[i * kChannels + c];
        stretcher->process(pointers, frames, false);
        for (int n = stretcher->available(); n > 0; n = stretcher->available()) {
            const int got = static_cast<int>(stretcher->retrieve(pointers, std::min(n, 8192)));
            for (int i = 0; i < got; ++i)
                for (int c = 0; c < kChannels; ++c)
                    out.push_back(pointers[c][i]);
        }
    };
}

// A fixed-ratio resample by libswresample (the audio slowed, so lowered,
// by kRatio) and a time-only stretch back to the tempo, which leaves Rubber
// Band's own resampler out.
Shifter resampleAndStretch(RubberBandStretcher::Options options)
{
    SwrContext *context = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Only the rates' ratio matters: 440 in for 432 out... played back at
    // the same rate, the frequencies fall by 432/440.
    swr_alloc_set_opts2(&context, &stereo, AV_SAMPLE_FMT_FLT, 44000, &stereo, AV_SAMPLE_FMT_FLT,
                        43200, 0, nullptr);
    swr_init(context);
    std::shared_ptr<SwrContext> resampler(context, [](SwrContext *c) { swr_free(&c); });
    auto stretch = rubberBand(options, kRatio, 1.0);
    auto slowed = std::make_shared<std::vector<float>>(4 * 8192 * kChannels);
    return [resampler, stretch, slowed](const float *in, int frames, std::vector<float> &out) {
        auto *output = reinterpret_cast<uint8_t *>(slowed->data());
        const auto *input = reinterpret_cast<const uint8_t *>(in);
        const int made = swr_convert(resampler.get(), &output, 4 * 8192, &input, frames);
        if (made > 0)
            stretch(slowed->data(), made, out);
    };
}

Shifter soundTouch()
{
    auto touch = std::make_shared<soundtouch::SoundTouch>();
    touch->setSampleRate(kRate);
    touch->setChannels(kChannels);
    touch->setPitch(kRatio);
    auto buffer = std::make_shared<std::vector<float>>(8192 * kChannels);
    return [touch, buffer](const float *in, int frames, std::vector<float> &out) {
        touch->putSamples(in, frames);
        for (unsigned got; (got = touch->receiveSamples(buffer->data(), 8192)) > 0;)
            out.insert(out.end(), buffer->begin(), buffer->begin() + got * kChannels);
    };
}

struct Peak {
    double hz;
    double magnitude;
};

// The steady partials: peaks of the magnitude spectrum summed over the
// whole audio (mono), each placed between cells by a parabola.
std::vector<Peak> steadyPartials(const std::vector<float> &stereo)
{
    std::vector<int16_t> mono(stereo.size() / kChannels);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<int16_t>(std::lround(
            std::clamp((stereo[2 * i] + stereo[2 * i + 1]) * 0.5f, -1.0f, 1.0f) * 32767));
    selvane::SpectrumTransform transform;
    std::vector<float> cells(selvane::kMagnitudeCells + 1), sum(selvane::kMagnitudeCells + 1, 0.0f);
    for (size_t at = 0; at + selvane::kTransformSamples <= mono.size();
         at += selvane::kTransformSamples / 4) {
        transform.compute(mono.data() + at, cells.data());
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += cells[k];
    }
    const float loudest = *std::max_element(sum.begin(), sum.end());
    std::vector<Peak> peaks;
    for (int k = 2; k + 2 < selvane::kMagnitudeCells; ++k) {
        if (sum[k] < 0.01f * loudest || sum[k] <= sum[k - 1] || sum[k] < sum[k + 1])
            continue;
        const double a = std::log(sum[k - 1]), b = std::log(sum[k]), c = std::log(sum[k + 1]);
        const double offset = 0.5 * (a - c) / (a - 2 * b + c);
        peaks.push_back({(k + offset) * kRate / selvane::kTransformSamples, sum[k]});
    }
    return peaks;
}

// Weighted median of the matched partials' deviations from input × ratio.
double centsOff(const std::vector<float> &input, const std::vector<float> &output, int &matched)
{
    const auto in = steadyPartials(input), out = steadyPartials(output);
    std::vector<std::pair<double, double>> deviations; // cents, weight
    for (const Peak &p : in) {
        const double expected = p.hz * kRatio;
        const Peak *best = nullptr;
        for (const Peak &q : out)
            if (std::abs(1200 * std::log2(q.hz / expected)) < 20 &&
                (!best || q.magnitude > best->magnitude))
                best = &q;
        if (best && p.hz > 100)
            deviations.emplace_back(1200 * std::log2(best->hz / expected),
                                    std::min(p.magnitude, best->magnitude));
    }
    matched = static_cast<int>(deviations.size());
    if (deviations.empty())
        return NAN;
    std::sort(deviations.begin(), deviations.end());
    double total = 0, half = 0;
    for (const auto &d : deviations)
        total += d.second;
    for (const auto &d : deviations)
        if ((half += d.second) >= total / 2)
            return d.first;
    return deviations.back().first;
}

std::vector<float> music()
{
    if (const char *file = std::getenv("SELVANE_LISTEN_MUSIC")) {
        std::ifstream in(file, std::ios::binary);
        std::vector<float> stereo(20 * kRate * kChannels);
        in.read(reinterpret_cast<char *>(stereo.data()),
                static_cast<std::streamsize>(stereo.size() * sizeof(float)));
        stereo.resize(static_cast<size_t>(in.gcount()) / sizeof(float));
        return stereo;
    }
    // Sustained chords and the piano with drums, a channel each.
    const auto chords = selvane::testing::chordPiece(440.0, 20.0);
    const auto piano = selvane::testing::pianoWithDrums(440.0, 20.0);
    std::vector<float> stereo(2 * std::min(chords.size(), piano.size()));
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
        stereo[2 * i] = chords[i] / 32768.0f;
        stereo[2 * i + 1] = piano[i] / 32768.0f;
    }
    return stereo;
}

void measure(benchmark::State &state, const std::function<Shifter()> &make)
{
    static const std::vector<float> input = music();
    for (auto _ : state) {
        Shifter shift = make();
        std::vector<float> output;
        output.reserve(input.size() + 65536);
        const double start = threadCpuSeconds();
        for (size_t at = 0; at < input.size(); at += kBlock * kChannels)
            shift(input.data() + at,
                  static_cast<int>(std::min<size_t>(kBlock, (input.size() - at) / kChannels)),
                  output);
        const double cpu = threadCpuSeconds() - start;
        int matched = 0;
        state.counters["cpu_percent"] = 100.0 * cpu / (input.size() / kChannels / double{kRate});
        state.counters["cents_off"] = centsOff(input, output, matched);
        state.counters["partials"] = matched;
    }
}

using O = RubberBandStretcher;

} // namespace

BENCHMARK_CAPTURE(measure, R3_full_window,
                  [] {
                      return rubberBand(O::OptionEngineFiner | O::OptionPitchHighConsistency, 1.0,
                                        kRatio);
                  })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, R3_short_window,
                  [] {
                      return rubberBand(O::OptionEngineFiner | O::OptionWindowShort |
                                            O::OptionPitchHighConsistency,
                                        1.0, kRatio);
                  })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, R2,
                  [] {
                      return rubberBand(O::OptionEngineFaster | O::OptionPitchHighConsistency, 1.0,
                                        kRatio);
                  })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, R2_swresample_and_time_stretch,
                  [] { return resampleAndStretch(O::OptionEngineFaster); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, R3_short_swresample_and_time_stretch,
                  [] { return resampleAndStretch(O::OptionEngineFiner | O::OptionWindowShort); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measure, SoundTouch, [] { return soundTouch(); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/*
 * Drives a real PulseAudio server through its simple API for listening tests. StreamPlayer loops a
 * sample vector into a sink, and StreamRecorder reads a source in 441-frame blocks, logging each
 * block's first index with a latency-corrected time. Each runs on its own thread, started in the
 * constructor and stopped by an atomic flag and a join that the destructor also runs. The sample
 * data is shared with callers under a mutex. Free functions measure a sine's frequency from
 * interpolated zero crossings, count period jumps, estimate tuning, build test sines and compute
 * RMS and cents.
 */
#include "ListenAudio.h"

#include "TuningOfSamples.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>

namespace selvane::listentest {
namespace {

// This block size sets both the player's writes and the recorder's fragments, and arrival() uses
// it to place a sample within its block.
constexpr size_t kBlockFrames = 441; // 10 ms at 44.1 kHz

pa_sample_spec monoFormat(uint32_t rate) { return {PA_SAMPLE_S16LE, rate, 1}; }

// Linear interpolation gives each crossing's position: for samples -100 then 300 at indexes 0 and
// 1, the crossing lies at 0 + 100/400 = 0.25.
std::vector<double> risingCrossings(std::span<const int16_t> samples)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) +
                                -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]));
    return crossings;
}

} // namespace

// thread_ is declared last, so sink_, rate_ and samples_ are already built when run() starts on
// the new thread.
StreamPlayer::StreamPlayer(std::string sink, std::vector<int16_t> samples, uint32_t rate)
    : sink_(std::move(sink)), rate_(rate), samples_(std::move(samples)), thread_([this] { run(); })
{}

StreamPlayer::~StreamPlayer() { stop(); }

void StreamPlayer::stop()
{
    // run() checks the flag once per block, so the join waits at most for one blocking write.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void StreamPlayer::replace(std::vector<int16_t> samples)
{
    // The read position is not reset, so the new samples start at the old index, or at 0 if that
    // lies past their end.
    std::lock_guard lock(mutex_);
    samples_ = std::move(samples);
}

void StreamPlayer::run()
{
    const pa_sample_spec sampleFormat = monoFormat(rate_);
    // The fields are maxlength, tlength, prebuf, minreq and fragsize; only the target length is
    // set, to 200 ms, which is 17,640 bytes at 44,100 Hz mono 16-bit, and the rest are left to the
    // server.
    pa_buffer_attr attributes{
        static_cast<uint32_t>(-1), static_cast<uint32_t>(pa_usec_to_bytes(200000, &sampleFormat)),
        static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "listen-test", PA_STREAM_PLAYBACK, sink_.c_str(),
                                      "test signal", &sampleFormat, nullptr, &attributes, &error);
    if (!stream) {
        error_ = pa_strerror(error);
        return;
    }
    size_t position = 0;
    std::vector<int16_t> block(kBlockFrames);
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            for (int16_t &sample : block) {
                if (position >= samples_.size())
                    position = 0;
                // Empty samples play as silence rather than indexing an empty vector.
                sample = samples_.empty() ? 0 : samples_[position++];
            }
        }
        // The write blocks until the server takes the block, which paces the loop at real time.
        if (pa_simple_write(stream, block.data(), block.size() * sizeof(int16_t), &error) < 0) {
            error_ = pa_strerror(error);
            break;
        }
    }
    pa_simple_free(stream);
}

StreamRecorder::StreamRecorder(std::string source, uint32_t rate)
    : source_(std::move(source)), rate_(rate), thread_([this] { run(); })
{}

StreamRecorder::~StreamRecorder() { stop(); }

void StreamRecorder::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void StreamRecorder::run()
{
    const pa_sample_spec sampleFormat = monoFormat(rate_);
    // Only fragsize is set, to 441 × 2 = 882 bytes, so reads come back about every 10 ms.
    pa_buffer_attr attributes{static_cast<uint32_t>(-1), 0, 0, 0,
                              static_cast<uint32_t>(kBlockFrames * sizeof(int16_t))};
    int error = 0;
    pa_simple *stream =
        pa_simple_new(nullptr, "listen-test", PA_STREAM_RECORD, source_.c_str(), "test recording",
                      &sampleFormat, nullptr, &attributes, &error);
    if (!stream) {
        std::lock_guard lock(mutex_);
        error_ = pa_strerror(error);
        return;
    }
    std::vector<int16_t> block(kBlockFrames);
    while (!stop_) {
        if (pa_simple_read(stream, block.data(), block.size() * sizeof(int16_t), &error) < 0) {
            std::lock_guard lock(mutex_);
            error_ = pa_strerror(error);
            break;
        }
        const pa_usec_t latency = pa_simple_get_latency(stream, &error);
        // Subtracting the latency moves the read time back to when the audio was captured.
        const auto now = std::chrono::steady_clock::now() - std::chrono::microseconds(latency);
        std::lock_guard lock(mutex_);
        // Each entry pairs the index of the block's first sample with that time, so arrivals_
        // stays sorted by index.
        arrivals_.emplace_back(samples_.size(), now);
        samples_.insert(samples_.end(), block.begin(), block.end());
    }
    pa_simple_free(stream);
}

bool StreamRecorder::waitFor(double seconds, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // For example, 1.5 seconds at 44,100 Hz needs 66,150 samples.
    const size_t wanted = static_cast<size_t>(seconds * rate_);
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(mutex_);
            if (samples_.size() >= wanted)
                return true;
            // A recording error ends the wait early instead of running out the limit.
            if (!error_.empty())
                return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<int16_t> StreamRecorder::samples() const
{
    std::lock_guard lock(mutex_);
    return samples_;
}

size_t StreamRecorder::received() const
{
    std::lock_guard lock(mutex_);
    return samples_.size();
}

std::vector<int16_t> StreamRecorder::latest(double seconds) const
{
    std::lock_guard lock(mutex_);
    // The count is capped at what has arrived, so the iterator never goes before begin().
    const size_t count = std::min(samples_.size(), static_cast<size_t>(seconds * rate_));
    return {samples_.end() - static_cast<std::ptrdiff_t>(count), samples_.end()};
}

std::chrono::steady_clock::time_point StreamRecorder::arrival(size_t index) const
{
    std::lock_guard lock(mutex_);
    // upper_bound finds the first block starting after index, so the entry before it is the block
    // that holds the sample; an index before any block gives a default time_point.
    auto after =
        std::upper_bound(arrivals_.begin(), arrivals_.end(), index,
                         [](size_t value, const auto &entry) { return value < entry.first; });
    if (after == arrivals_.begin())
        return {};
    const auto &[first, time] = *std::prev(after);
    // The fragment's first sample was read when the whole fragment had come.
    const double ahead = static_cast<double>(index - first) - static_cast<double>(kBlockFrames);
    return time + std::chrono::microseconds(static_cast<int64_t>(ahead / rate_ * 1e6));
}

double sineFrequency(std::span<const int16_t> samples, double rate)
{
    // Over the runs of regular periods only: a dropout or a phase jump
    // between two runs says nothing of the frequency.
    const std::vector<double> crossings = risingCrossings(samples);
    // At least two distances are needed for a median to mean anything.
    if (crossings.size() < 3)
        return 0.0;
    // Started from the median distance, which a dropout's long gap does not
    // move (the mean of all would be off by the gap's share of the span).
    std::vector<double> distances(crossings.size() - 1);
    for (size_t i = 1; i < crossings.size(); ++i)
        distances[i - 1] = crossings[i] - crossings[i - 1];
    // nth_element puts the median in place without a full sort; for an even count it takes the
    // upper middle.
    std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
    double typical = distances[distances.size() / 2];
    double periods = 0.0, span = 0.0;
    for (int pass = 0; pass < 2; ++pass) { // the second with the first pass's period
        periods = span = 0.0;
        for (size_t i = 1; i < crossings.size(); ++i) {
            const double period = crossings[i] - crossings[i - 1];
            // For 440 Hz at 44,100 Hz the period is about 100.23 samples, so distances within
            // about ±2.0 samples count.
            if (std::abs(period - typical) <= 0.02 * typical) {
                periods += 1.0;
                span += period;
            }
        }
        if (periods == 0.0)
            return 0.0;
        // The second pass filters around this refined mean instead of the median.
        typical = span / periods;
    }
    return rate / typical;
}

int periodJumps(std::span<const int16_t> samples, double rate, double frequency)
{
    const std::vector<double> crossings = risingCrossings(samples);
    const double period = rate / frequency;
    int jumps = 0;
    // The same 2 % tolerance as sineFrequency, measured against the expected period rather than a
    // measured one.
    for (size_t i = 1; i < crossings.size(); ++i)
        if (std::abs(crossings[i] - crossings[i - 1] - period) > 0.02 * period)
            ++jumps;
    return jumps;
}

TuningEstimate measureTuning(std::span<const int16_t> samples, double rate)
{
    return selvane::testing::estimatorOfSamples(samples, rate).estimate();
}

std::vector<int16_t> sine(double frequency, double seconds)
{
    constexpr double kRate = 44100.0;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
    // The length is truncated to whole samples, and the amplitude of 12,000 leaves headroom below
    // 32,767.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(
            12000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / kRate)));
    return samples;
}

double rms(std::span<const int16_t> samples)
{
    double sum = 0.0;
    for (const int16_t sample : samples)
        sum += static_cast<double>(sample) * sample;
    // No samples give 0 rather than a division by zero.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double centsFrom(double reference, double frequency)
{
    // For example, 440 Hz from 432 Hz is 1200 × log2(1.0185) ≈ 31.8 cents, and an octave is 1200.
    return 1200.0 * std::log2(frequency / reference);
}

} // namespace selvane::listentest

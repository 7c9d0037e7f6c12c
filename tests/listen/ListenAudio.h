#pragma once

#include "TuningEstimate.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace selvane::listentest {

// Plays mono 16-bit audio into a sink of the current sound server, on a
// thread of its own, over and over until stopped.
class StreamPlayer {
public:
    StreamPlayer(std::string sink, std::vector<int16_t> samples, uint32_t rate = 44100);
    ~StreamPlayer(); // stops
    void stop();
    // Plays `samples` next, from the start of the next block.
    void replace(std::vector<int16_t> samples);
    const std::string &error() const { return error_; }

private:
    void run();

    std::string sink_;
    uint32_t rate_;
    std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::atomic<bool> stop_{false};
    std::string error_;
    std::thread thread_;
};

// Records a source of the current sound server as mono 16-bit audio, on a
// thread of its own, in small fragments, noting when each arrives.
class StreamRecorder {
public:
    explicit StreamRecorder(std::string source, uint32_t rate = 44100);
    ~StreamRecorder(); // stops
    void stop();

    // Waits (bounded by `limit`) until `seconds` of audio are in.
    bool waitFor(double seconds, std::chrono::milliseconds limit);
    std::vector<int16_t> samples() const;
    size_t received() const; // samples so far
    // The last `seconds` of audio (all there is when less came).
    std::vector<int16_t> latest(double seconds) const;
    // When sample `index` arrived (the time its fragment was read, less the
    // recording's latency then).
    std::chrono::steady_clock::time_point arrival(size_t index) const;
    const std::string &error() const { return error_; }

private:
    void run();

    std::string source_;
    uint32_t rate_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<std::pair<size_t, std::chrono::steady_clock::time_point>> arrivals_;
    std::atomic<bool> stop_{false};
    std::string error_;
    std::thread thread_;
};

// A sine's frequency from its zero crossings, interpolated between samples,
// over its regular periods (a dropout's gap left out): independent of the
// program's own analysis and far finer than a cent.
double sineFrequency(std::span<const int16_t> samples, double rate);

// Rising zero crossings whose distance from the one before strays more
// than 2 % from the sine's period: dropouts and phase jumps.
int periodJumps(std::span<const int16_t> samples, double rate, double frequency);

// The tuning estimate of the audio, transforms every quarter transform.
TuningEstimate measureTuning(std::span<const int16_t> samples, double rate);

double centsFrom(double reference, double frequency);

// The tests' tone: a sine of `frequency` Hz at amplitude 12,000 (of
// 32,768), `seconds` long at 44,100 Hz, starting at phase 0.
std::vector<int16_t> sine(double frequency, double seconds);

// The root mean square of the samples, 0 for none.
double rms(std::span<const int16_t> samples);

} // namespace selvane::listentest

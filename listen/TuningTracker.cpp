/*
 * Carries audio from the audio thread to a tuning thread, and the resulting shift back. push mixes
 * frames to 16-bit mono and writes them into a SampleRing. run wakes every 50 ms, reads all that
 * arrived, feeds it to a TuningWindow and hands estimates to the TuningFollower. An atomic holds
 * the target shift for the audio thread. With a fixed source tuning, no thread is started and push
 * does nothing.
 */
#include "TuningTracker.h"

#include "TuningWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace selvane::listen {
namespace {

constexpr double kRingSeconds = 4.0; // audio the tuning thread may fall behind
constexpr auto kPollInterval = std::chrono::milliseconds(50);

int16_t toSample(float value)
{
    // Values are clamped to [-1, 1] before scaling, so 1.5 becomes 32767 rather than wrapping.
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

TuningTracker::TuningTracker(double rate, double targetA4, std::optional<double> fixedSourceA4)
    : rate_(rate), ring_(static_cast<size_t>(rate * kRingSeconds)),
      mono_(static_cast<size_t>(rate)), follower_(targetA4, fixedSourceA4)
{
    // Stored before any thread starts, so targetCents gives the fixed or assumed tuning's shift at
    // once.
    targetCents_.store(follower_.shiftCents());
    if (!follower_.fixed())
        thread_ = std::thread([this] { run(); });
}

TuningTracker::~TuningTracker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TuningTracker::push(const float *frames, int count, int channels)
{
    if (follower_.fixed()) // set at construction, never changed
        return;
    for (int done = 0; done < count;) {
        // Pieces are never longer than mono_, so any count is taken without growing the scratch
        // buffer on the audio thread.
        const int chunk = std::min(count - done, static_cast<int>(mono_.size()));
        const float *chunkFrames = frames + static_cast<size_t>(done) * channels;
        for (int i = 0; i < chunk; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += chunkFrames[i * channels + c];
            mono_[i] = toSample(sum / static_cast<float>(channels));
        }
        ring_.write(mono_.data(), static_cast<size_t>(chunk));
        done += chunk;
    }
}

TuningTracker::Reading TuningTracker::reading() const
{
    std::lock_guard lock(mutex_);
    return {follower_.sourceA4(), follower_.measured(), follower_.fixed()};
}

void TuningTracker::run()
{
    TuningWindow window(rate_);
    std::vector<int16_t> arrived;
    std::unique_lock lock(mutex_);
    // Once stop_ is set, wait_for returns true, which ends the loop.
    while (!stopped_.wait_for(lock, kPollInterval, [this] { return stop_; })) {
        // The lock is released while measuring, so reading() and the destructor are not held up by
        // a transform.
        lock.unlock();
        arrived.clear();
        ring_.readAll(arrived);
        const bool measured = window.add(arrived);
        const TuningEstimate estimate = measured ? window.estimate() : TuningEstimate{};
        lock.lock();
        if (measured && follower_.update(estimate))
            targetCents_.store(follower_.shiftCents(), std::memory_order_relaxed);
    }
}

} // namespace selvane::listen

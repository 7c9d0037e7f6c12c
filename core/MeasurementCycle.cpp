#include "MeasurementCycle.h"

#include "DisplayText.h"
#include "ReferenceSearch.h"
#include "TuningText.h"
#include "WiderVectors.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace selvane {
namespace {

constexpr float kProgressPerTransform = 4.0f;
constexpr float kProgressComplete = 110.0f; // the bar's range for up to 27 transforms
constexpr uint32_t kQueryFailed = ENGINE_DATA_FAILED;
constexpr int kMeasureTimerMs = 1;
constexpr float kDefaultCaptureSeconds = 20.0f;

} // namespace

SELVANE_WIDER_VECTORS
void addSpectrum(SpectrumCells &spectrumSum, const SpectrumCells &spectrumFrame)
{
    // The arrays are distinct and the count is one of whole vectors (then
    // the last cell): said so, the loop is vectorised, a quarter of the
    // instructions.
    constexpr int kWholeVectors = kSpectrumCells / 16 * 16;
#if !defined(__clang__)
#pragma GCC ivdep
#endif
    for (int i = 0; i < kWholeVectors; ++i)
        spectrumSum[i] = spectrumFrame[i] + spectrumSum[i];
    for (int i = kWholeVectors; i < kSpectrumCells; ++i)
        spectrumSum[i] = spectrumFrame[i] + spectrumSum[i];
}

// A count past the 32-bit range would otherwise wrap into a negative or tiny
// target and end the measurement early.
int32_t targetByteCount(uint64_t engineBytes)
{
    return static_cast<int32_t>(
        std::clamp<uint64_t>(engineBytes, 1, std::numeric_limits<int32_t>::max()));
}

MeasurementCycle::MeasurementCycle(DetectorState &state, MeasurementAudio &audio,
                                   MeasurementControls &controls)
    : state_(state), audio_(audio), controls_(controls)
{
}

void MeasurementCycle::setDecimalSeparator(std::string separator)
{
    decimalSeparator_ = std::move(separator);
}

void MeasurementCycle::applyStartupDefaults()
{
    state_.captureSeconds = kDefaultCaptureSeconds;
    controls_.setMeasureTimerInterval(kMeasureTimerMs);
}

// Without a live recording channel a measurement could never end: Start
// then only points at the device list.
void MeasurementCycle::start()
{
    const uint32_t waiting =
        audio_.channelGetData(state_.recordChannel, state_.spectrumFrame.data(), 0);
    if (waiting == kQueryFailed) {
        controls_.showSelectInputHint();
        return;
    }
    discardRecordedBefore(waiting);
    measuring_ = true;
    controls_.setStartEnabled(false);
    controls_.setStopEnabled(true);
    controls_.showProgressBar();
    controls_.setProgressValue(0.0f);
    controls_.setMeasureTimerEnabled(true);
    controls_.setFrequencyText("Freq");
    controls_.setProgressText("%");
    controls_.setBadge432Visible(false);
    controls_.setBadgeNo432Visible(false);
    controls_.setNoLabelVisible(false);
}

void MeasurementCycle::stop()
{
    measuring_ = false;
    controls_.setStartEnabled(true);
    controls_.setStopEnabled(false);
    controls_.setMeasureTimerEnabled(false);
    controls_.setProgressValue(0.0f);
    discardAudio();
}

// The channel records all the time it is open, and its buffer holds the
// newest seconds: what was recorded before Start (the end of the previous
// song, the silence before the player started) is not this measurement's.
// Taking it out makes the summed transforms and the overlapping ones hear
// only what plays from Start on, so that "20 s" is the 20 s after Start.
void MeasurementCycle::discardRecordedBefore(uint32_t waitingBytes)
{
    while (waitingBytes > 0) {
        // overlapFrame_ is scratch here; it holds a transform's bytes.
        static_assert(sizeof(SpectrumCells) >= kTransformBytes);
        const uint32_t taken = audio_.channelGetData(
            state_.recordChannel, overlapFrame_.data(),
            std::min<uint32_t>(waitingBytes, kTransformBytes));
        if (taken == 0 || taken == kQueryFailed)
            return;
        waitingBytes -= std::min(taken, waitingBytes);
    }
}

void MeasurementCycle::discardAudio()
{
    state_.bytesCollected = 0;
    state_.spectrumSum.fill(0.0f);
    tuning_.clear();
    transformsTaken_ = 0;
}

void MeasurementCycle::tick()
{
    const uint32_t waiting = audio_.channelGetData(state_.recordChannel,
                                                   state_.spectrumFrame.data(), 0);
    // A failed query (no or closed channel) also ends the tick here.
    if (waiting == kQueryFailed || static_cast<int32_t>(waiting) < kTransformBytes)
        return;

    // Recomputed every transform, so a new length counts at once.
    const int32_t target = targetByteCount(audio_.channelSeconds2Bytes(
        state_.recordChannel, static_cast<double>(state_.captureSeconds)));

    const uint32_t taken = audio_.channelGetData(state_.recordChannel,
                                                 state_.spectrumFrame.data(), kSpectrumRequest);
    // Nothing taken ends the tick; so does a failure, which would otherwise
    // count as -1 byte.
    if (taken == 0 || taken == kQueryFailed)
        return;
    const int32_t chunkBytes = static_cast<int32_t>(taken);

    // Saturate: the target never exceeds INT32_MAX, so a saturated count still
    // completes the measurement instead of wrapping negative.
    state_.bytesCollected = static_cast<int32_t>(
        std::min<int64_t>(int64_t{state_.bytesCollected} + chunkBytes,
                          std::numeric_limits<int32_t>::max()));

    addSpectrum(state_.spectrumSum, state_.spectrumFrame);
    addToTuning(static_cast<double>(state_.sampleRate));
    fitProgressRange(target);
    controls_.setProgressValue(controls_.progressValue() + kProgressPerTransform);
    controls_.setProgressText(percentText(
        static_cast<double>(state_.bytesCollected) / target, decimalSeparator_));

    if (state_.bytesCollected < target)
        return;
    complete();
}

// The transform just taken, after the three quarter-rate ones that overlap
// it by three, two and one quarters, in the order they were heard. The
// overlapping ones need audio of this measurement before it, so the first
// transform comes alone.
void MeasurementCycle::addToTuning(double sampleRate)
{
    const double transformSeconds = kTransformSamples / sampleRate;
    const double start = transformsTaken_ * transformSeconds;
    if (transformsTaken_ > 0)
        for (int quarters = 3; quarters >= 1; --quarters) {
            const uint32_t covered = audio_.channelGetData(
                state_.recordChannel, overlapFrame_.data(), spectrumBeforeRequest(quarters));
            if (covered != 0 && covered != kQueryFailed)
                tuning_.addFrame(overlapFrame_, sampleRate,
                                 start - quarters * transformSeconds / 4.0, kQuarterRateCells);
        }
    tuning_.addFrame(state_.spectrumFrame, sampleRate, start);
    ++transformsTaken_;
}

void MeasurementCycle::complete()
{
    const int32_t measuredBytes = state_.bytesCollected;
    const float bestReference =
        searchReference(state_.noteTable, state_.spectrumSum, state_.binWidth);
    completedTuning_ = tuning_.details();
    completedReference_ = bestReference;
    const TuningEstimate &tuning = completedTuning_.overall;
    discardAudio();
    measuring_ = false;
    controls_.setFrequencyText(referenceText(bestReference, decimalSeparator_));
    controls_.setBadgeToolTip(badgeToolTip(tuning, bestReference, decimalSeparator_));
    controls_.setProgressValue(controls_.progressMaximum());
    controls_.setMeasureTimerEnabled(false);
    controls_.setStopEnabled(false);
    controls_.setStartEnabled(true);
    // The verdict follows the tuning estimate: the reference search reads in
    // steps of a cell and finds some reference in any audio, a drum loop
    // included; labelFreq still shows what it found.
    const bool verdict432 = isTuned432(tuning);
    if (verdict432) {
        controls_.setBadge432Visible(true);
        controls_.setBadgeNo432Visible(false);
    } else {
        controls_.setBadgeNo432Visible(true);
        controls_.setNoLabelVisible(true);
    }
    const double rate = static_cast<double>(state_.sampleRate);
    controls_.measurementCompleted({bestReference, is432(bestReference), verdict432, tuning,
                                    measuredBytes / kTransformBytes,
                                    rate > 0.0 ? measuredBytes / double{kBytesPerSample} / rate
                                               : 0.0});
}

// Up to 20.062 s (27 transforms) the bar runs 0..110, reaching 108 before
// completion sets 110. Longer lengths widen the range by 4 per transform so
// the bar keeps filling smoothly and ends full, instead of sitting at full
// for minutes.
void MeasurementCycle::fitProgressRange(int32_t target)
{
    const int64_t transforms = (int64_t{target} + kTransformBytes - 1) / kTransformBytes;
    const float needed = static_cast<float>(transforms) * kProgressPerTransform + 2.0f;
    controls_.setProgressMaximum(std::max(kProgressComplete, needed));
}

} // namespace selvane

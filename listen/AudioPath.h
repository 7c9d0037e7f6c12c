#pragma once

#include "Dropouts.h"
#include "OutputSilence.h"
#include "InputBudget.h"
#include "PathFormat.h"
#include "PlaybackLevel.h"
#include "RealtimePriority.h"
#include "ServerConnection.h"
#include "ShiftStage.h"
#include "TuningTracker.h"
#include "WakeupJitter.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace selvane::listen {

// How the path fares, for a status line.
struct AudioPathStatus {
    DropoutCounts dropouts;
    DropoutCause lastDropout = DropoutCause::None;
    double load = 0.0;             // the shift's time over the audio's, lately
    double wakeupGapSeconds = 0.0; // the longest gap between arrivals of audio, lately
    RealtimeResult realTime;       // how the audio thread's priority was raised, once it ran
    std::string formatNote;        // how the output's format was reduced, if it was
};

// The live road of the audio: recorded from the virtual output's monitor in
// small fragments, shifted in pitch, played into the real output. The
// sound server thread does the work, in the record stream's callback, so
// audio never waits for the program thread. The shift glides to what the
// tuning tracker asks. A callback does a bounded amount of work: audio that
// comes faster than it plays (after a stall) is skipped (InputBudget), and
// a stop asked for ends the work between two fragments, so the program
// thread never waits long for the connection's Lock.
//
// Public methods: program thread, without holding the connection's Lock.
class AudioPath {
public:
    // The path works in pathFormatFor(sampleFormat, channels); the tracker
    // must measure at its rate.
    AudioPath(ServerConnection &connection, const pa_sample_spec &sampleFormat,
              const pa_channel_map &channels, TuningTracker &tracker);
    ~AudioPath();
    AudioPath(const AudioPath &) = delete;
    AudioPath &operator=(const AudioPath &) = delete;

    // Empty on success, else why not.
    std::string startRecording(const std::string &source);
    // Plays into `sink`, replacing any playback stream before.
    std::string startPlayback(const std::string &sink);
    void stop();

    uint32_t playbackIndex();
    bool recordingLost() const { return recordingLost_.load(); }
    bool playbackLost() const { return playbackLost_.load(); }
    uint64_t underruns() const { return dropouts().total(); } // dropouts of any cause
    double shiftCents() const { return shiftCents_.load(); }
    // From a sound entering the virtual output to its leaving the real one.
    double latencySeconds();
    AudioPathStatus status() const;
    OutputSilence &outputSilence() { return outputSilence_; }

private:
    static void onReadable(pa_stream *stream, size_t bytes, void *self); // sound server thread
    static void onRecordState(pa_stream *stream, void *self);            // sound server thread
    static void onPlaybackState(pa_stream *stream, void *self);          // sound server thread
    static void onUnderflow(pa_stream *stream, void *self);              // sound server thread
    // Sound server thread.
    void read(pa_stream *stream);
    void pass(const float *frames, int count);
    void write();
    void countDropout(DropoutCause cause);
    bool soundWasGoingOut() const;
    void dropStream(pa_stream *&stream);
    DropoutCounts dropouts() const;

    ServerConnection &connection_;
    const PathFormat format_;
    TuningTracker &tracker_;
    pa_stream *record_ = nullptr;
    pa_stream *playback_ = nullptr;
    RealtimePriority priority_;

    // Sound server thread only (and the program thread under the Lock).
    ShiftStage stage_;
    PlaybackLevel level_;
    WakeupJitter jitter_;
    InputBudget budget_;
    std::vector<float> output_;
    std::vector<float> silence_; // the largest cushion
    double lastGap_ = 0.0;       // s before the latest arrival of audio
    double lastWakeAt_ = 0.0;    // s, steady clock
    double lastStallAt_ = -1e9;
    double lastDropoutAt_ = -1e9;
    DropoutCause dryCause_ = DropoutCause::None; // of the last dry run, until audio comes
    double ranDryAt_ = 0.0;
    // Output frames written since the last audible ones: a count, not a
    // time, so that a stall does not age the sound before it.
    int64_t framesSinceSound_ = std::numeric_limits<int64_t>::max() / 2;

    OutputSilence outputSilence_; // fed by the sound server thread

    std::atomic<bool> stopping_{false};
    std::atomic<bool> recordingLost_{false};
    std::atomic<bool> playbackLost_{false};
    std::atomic<double> shiftCents_{0.0};
    std::atomic<uint64_t> stallDropouts_{0}, lateDropouts_{0}, overloadDropouts_{0};
    std::atomic<int> lastDropout_{static_cast<int>(DropoutCause::None)};
    std::atomic<double> load_{0.0};
    std::atomic<double> wakeupGap_{0.0};
};

} // namespace selvane::listen

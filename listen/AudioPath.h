#pragma once

#include "OutputSilence.h"
#include "PitchShifter.h"
#include "ServerConnection.h"
#include "TuningFollower.h"
#include "TuningTracker.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace selvane::listen {

// The live road of the audio: recorded from the virtual output's monitor in
// small fragments, shifted in pitch, played into the real output. The
// sound server thread does the work, in the record stream's callback, so
// audio never waits for the program thread. The shift glides to what the
// tuning tracker asks.
//
// Public methods: program thread, without holding the connection's Lock.
class AudioPath {
public:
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
    uint64_t underruns() const { return underruns_.load(); }
    double shiftCents() const { return shiftCents_.load(); }
    // From a sound entering the virtual output to its leaving the real one.
    double latencySeconds();
    OutputSilence &outputSilence() { return outputSilence_; }

private:
    static void onReadable(pa_stream *stream, size_t bytes, void *self); // sound server thread
    static void onRecordState(pa_stream *stream, void *self);            // sound server thread
    static void onPlaybackState(pa_stream *stream, void *self);          // sound server thread
    static void onUnderflow(pa_stream *stream, void *self);              // sound server thread
    // Sound server thread.
    void pass(const float *frames, int count);
    void keepPlaybackLevel(int frames);
    void fillCushion();
    void dropStream(pa_stream *&stream);

    ServerConnection &connection_;
    pa_sample_spec sampleFormat_;
    pa_channel_map channels_;
    TuningTracker &tracker_;
    pa_stream *record_ = nullptr;
    pa_stream *playback_ = nullptr;

    // Sound server thread only.
    PitchShifter shifter_;
    PitchGlide glide_;
    std::vector<float> output_;
    int framesSinceLevelCheck_ = 0;
    double playbackTarget_ = -1.0; // s, the playback latency to keep; < 0 until known
    int levelChecks_ = 0;
    double timeCorrection_ = 0.0; // the time ratio's difference from 1
    bool refill_ = true;          // the cushion is filled before the next output
    bool dropping_ = false;       // the output is dropped until a backlog is gone
    std::vector<float> silence_;  // the cushion
    bool priorityRaised_ = false;

    OutputSilence outputSilence_; // fed by the sound server thread

    std::atomic<bool> recordingLost_{false};
    std::atomic<bool> playbackLost_{false};
    std::atomic<uint64_t> underruns_{0};
    std::atomic<double> shiftCents_{0.0};
};

} // namespace selvane::listen

#ifndef SELVANE_ENGINE_API_H
#define SELVANE_ENGINE_API_H

/* The C interface of the audio engine library bass.dll: recording devices and
 * their inputs, one recording channel into the engine's own buffer,
 * 32,768-sample magnitude spectra and peak levels.
 *
 * Threads: every function may be called from any one program thread; calls
 * are serialised inside the engine. Recording runs in the sound server
 * client's own thread and never calls back into the program. Error codes are
 * kept per calling thread. */

#include <stdint.h>

#include "EngineErrors.h"

#if defined(SELVANE_ENGINE_BUILD)
#define ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define ENGINE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One recording device. The texts are UTF-8, owned by the engine, and stay
 * valid for the life of the process. */
typedef struct DeviceInfo {
    const char *name;   /* what the sound server calls the device for people */
    const char *driver; /* the sound server's own name of the source */
    uint32_t flags;     /* ENGINE_DEVICE_* */
} DeviceInfo;

#define ENGINE_DEVICE_ENABLED 0x1u /* the source exists now and can be opened */
#define ENGINE_DEVICE_DEFAULT 0x2u /* the sound server's default source */

/* The recording channel's format. */
typedef struct ChannelInfo {
    uint32_t rate;        /* samples per second, Hz */
    uint32_t channels;    /* always 1: mono */
    uint32_t flags;       /* the flags the channel was started with */
    uint32_t sampleBits;  /* always 16 */
    uint32_t bufferBytes; /* capacity of the engine's recording buffer */
    uint32_t droppedBytes; /* audio overwritten in the buffer before it was taken,
                              since the channel started (saturates at UINT32_MAX) */
    uint32_t reserved[2]; /* zero */
} ChannelInfo;

#define ENGINE_INPUT_OFF 0x10000u    /* BASS_RecordGetInput: not the active input;
                                        BASS_RecordSetInput: switch the input off */
#define ENGINE_INPUT_ON 0x20000u     /* BASS_RecordSetInput: make the input the active one */
#define ENGINE_INPUT_FAILED 0xFFFFFFFFu

#define ENGINE_DATA_FAILED 0xFFFFFFFFu     /* BASS_ChannelGetData on failure */
#define ENGINE_DATA_SPECTRUM 0x80000007u   /* BASS_ChannelGetData: one 32,768-sample spectrum */
#define ENGINE_SPECTRUM_BYTES 65536u       /* audio one spectrum takes */
/* BASS_ChannelGetData: the spectrum of the 32,768 samples that end q quarters
 * of a transform (q = 1, 2, 3) before the audio taken so far ends, for
 * transforms that overlap the ones taken; takes nothing. */
#define ENGINE_DATA_SPECTRUM_BEFORE(q) (0x80000007u | ((uint32_t)(q) << 8))

#define ENGINE_LEVEL_MONO 0x1u       /* one level for all channels */
#define ENGINE_LEVEL_KEEP_DATA 0x10u /* leave the audio in the buffer (levels always do) */

/* Device `device` (0, 1, 2, ...) into *info; 0 past the last device. Numbers
 * stay with their source for the life of the process; a source that went away
 * keeps its number without ENGINE_DEVICE_ENABLED. */
ENGINE_EXPORT int BASS_RecordGetDeviceInfo(uint32_t device, DeviceInfo *info);

/* Stops recording and closes the open device. Returns 1, also when nothing
 * was open. */
ENGINE_EXPORT int BASS_RecordFree(void);

/* Opens device `device`. Fails with ENGINE_ERROR_ALREADY while one is open. */
ENGINE_EXPORT int BASS_RecordInit(int device);

/* Name of input `input` of the open device (its ports), NULL past the last.
 * The text is owned by the engine and stays valid for the life of the process. */
ENGINE_EXPORT const char *BASS_RecordGetInputName(int input);

/* Flags of input `input` (ENGINE_INPUT_OFF when it is not the active one) and,
 * when volume is not NULL, its volume 0..1, or -1 where no volume applies.
 * ENGINE_INPUT_FAILED on failure. */
ENGINE_EXPORT uint32_t BASS_RecordGetInput(int input, float *volume);

/* flags ENGINE_INPUT_ON makes the input the active one; ENGINE_INPUT_OFF on an
 * input that is not active changes nothing. volume -1 keeps the volume, 0..1
 * sets it (active input only). */
ENGINE_EXPORT int BASS_RecordSetInput(int input, uint32_t flags, float volume);

/* A count that grows whenever the recording devices may have changed: a
 * device came or went, the system default moved, or the sound server was
 * lost or reached again. The sound server announces those events, so a
 * caller may ask often: nothing is sent to the server while nothing changes.
 * While no server answers, a call tries to reach it, at most once a second. */
ENGINE_EXPORT uint32_t BASS_RecordDeviceChanges(void);

/* Starts recording 16-bit mono at `freq` Hz (chans 1, flags 0, proc NULL)
 * into the engine's buffer, a ring of the newest 6 seconds. Returns the
 * channel handle, 0 on failure. */
ENGINE_EXPORT uint32_t BASS_RecordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc,
                                        void *user);

ENGINE_EXPORT int BASS_ChannelGetInfo(uint32_t handle, ChannelInfo *info);

/* Peak level 0..1 (largest absolute sample) of the newest `length` seconds,
 * into levels[0]. Takes no audio out of the buffer. */
ENGINE_EXPORT int BASS_ChannelGetLevelEx(uint32_t handle, float *levels, float length,
                                         uint32_t flags);

/* length 0: bytes waiting in the buffer. length ENGINE_DATA_SPECTRUM: takes
 * the next 32,768 samples, writes 16,384 magnitudes into buffer (cell k is the
 * band at k x rate / 32768 Hz; a full-scale sine at a bin centre reads about 1)
 * and returns ENGINE_SPECTRUM_BYTES; returns 0 and takes nothing while fewer
 * bytes wait. length ENGINE_DATA_SPECTRUM_BEFORE(q): the same for audio
 * already taken, taking nothing; 0 when the buffer no longer holds it.
 * ENGINE_DATA_FAILED on failure. */
ENGINE_EXPORT uint32_t BASS_ChannelGetData(uint32_t handle, void *buffer, uint32_t length);

/* Bytes of `seconds` of the channel's audio, in whole samples; saturates for
 * NaN, negative and huge values. UINT64_MAX on a bad handle. */
ENGINE_EXPORT uint64_t BASS_ChannelSeconds2Bytes(uint32_t handle, double seconds);

/* Code of the calling thread's last engine call: ENGINE_OK or an EngineError. */
ENGINE_EXPORT int BASS_ErrorGetCode(void);

#ifdef __cplusplus
}
#endif

#endif

#ifndef SELVANE_ENGINE_API_H
#define SELVANE_ENGINE_API_H

/* The C interface of the audio engine library bass.dll: recording devices and
 * their inputs, one recording channel into the engine's own buffer,
 * 32,768-sample magnitude spectra and peak levels.
 *
 * Threads: every function may be called from any one program thread; calls
 * are serialised inside the engine. Recording runs in the sound server
 * client's own thread and never calls back into the program. Error codes are
 * kept per calling thread.
 *
 * No function waits for the sound server, so a hung server never blocks the
 * caller; the one exception is the process's first call, which waits at most
 * 2 s for the server's first answer so that the devices are known. Devices
 * and inputs are answered from what the server said last; the server's
 * events keep that up to date. */

#include <stdint.h>

#include "ChannelDataCodes.h"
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

/* ENGINE_DATA_FAILED, ENGINE_DATA_SPECTRUM, ENGINE_DATA_SPECTRUM_BEFORE,
 * ENGINE_SPECTRUM_BYTES: ChannelDataCodes.h */

#define ENGINE_LEVEL_MONO 0x1u       /* one level for all channels */
#define ENGINE_LEVEL_KEEP_DATA 0x10u /* leave the audio in the buffer (levels always do) */

#define ENGINE_INPUT_NO_VOLUME -1.0f /* BASS_RecordGetInput: no volume applies;
                                        BASS_RecordSetInput: leave the volume */

#define ENGINE_ACTIVE_STOPPED 0u   /* BASS_ChannelIsActive: no live recording (see the code) */
#define ENGINE_ACTIVE_RECORDING 1u /* audio arrives */
#define ENGINE_ACTIVE_STALLED 2u   /* no audio for a second, and the server does not answer */

/* Device `device` (0, 1, 2, ...) into *info; 0 past the last device. Numbers
 * stay with their source for the life of the process; a source that went away
 * keeps its number without ENGINE_DEVICE_ENABLED. */
ENGINE_EXPORT int BASS_RecordGetDeviceInfo(uint32_t device, DeviceInfo *info);

/* Stops recording and closes the open device. Returns 1, also when nothing
 * was open. */
ENGINE_EXPORT int BASS_RecordFree(void);

/* Opens device `device`. Fails with ENGINE_ERROR_ALREADY while one is open.
 * Asks nothing of the server: the device is opened as last listed. */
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
 * sets it (active input only). The request is sent without waiting for the
 * answer, and inputs read afterwards show the change at once; should the
 * server refuse it, they show the server's view again soon after. */
ENGINE_EXPORT int BASS_RecordSetInput(int input, uint32_t flags, float volume);

/* A count that grows whenever the recording devices may have changed: a
 * device came or went, the system default moved, or the sound server was
 * lost or reached again. The sound server announces those events, so a
 * caller may ask often: nothing is sent to the server while nothing changes.
 * While no server is connected, a call starts an attempt to reach one, at most
 * once a second and never while one is under way, and does not wait for it. */
ENGINE_EXPORT uint32_t BASS_RecordDeviceChanges(void);

/* Starts recording 16-bit mono at `freq` Hz (chans 1, flags 0, proc NULL)
 * into the engine's buffer, a ring of the newest 6 seconds. Returns the
 * channel handle, 0 on failure. Does not wait for the server to set the
 * recording up: audio arrives once it has; should the server refuse, the
 * channel's calls fail as for a device that went away. */
ENGINE_EXPORT uint32_t BASS_RecordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc,
                                        void *user);

ENGINE_EXPORT int BASS_ChannelGetInfo(uint32_t handle, ChannelInfo *info);

/* Peak level 0..1 (largest absolute sample) of the newest `length` seconds,
 * into levels[0]. Takes no audio out of the buffer. */
ENGINE_EXPORT int BASS_ChannelGetLevelEx(uint32_t handle, float *levels, float length,
                                         uint32_t flags);

/* length 0: bytes waiting in the buffer. length 1..ENGINE_DATA_MAX_BYTES:
 * takes up to that many bytes of the waiting audio (whole 16-bit samples,
 * oldest first) into buffer and returns the bytes taken, 0 while none waits.
 * length ENGINE_DATA_SPECTRUM: takes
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

/* ENGINE_ACTIVE_RECORDING while the channel records, ENGINE_ACTIVE_STALLED
 * while it has had no audio for a second and the sound server does not answer
 * (it hangs), ENGINE_ACTIVE_STOPPED (with the code set) when the handle is no
 * live recording. Asks nothing of the server. */
ENGINE_EXPORT uint32_t BASS_ChannelIsActive(uint32_t handle);

/* Code of the calling thread's last engine call: ENGINE_OK or an EngineError. */
ENGINE_EXPORT int BASS_ErrorGetCode(void);

/* What the calling thread's last engine call's failure means, in words (lower
 * case, no full stop), with the sound server's own explanation after a colon
 * when it gave one; empty after a success. UTF-8, valid until the thread's
 * next engine call. */
ENGINE_EXPORT const char *BASS_ErrorGetText(void);

#ifdef __cplusplus
}
#endif

#endif

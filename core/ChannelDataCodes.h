#ifndef SELVANE_CHANNEL_DATA_CODES_H
#define SELVANE_CHANNEL_DATA_CODES_H

/* The audio engine's codes of BASS_ChannelGetData, which the measurement
 * uses: defined here, below both, so that the engine's interface
 * (EngineApi.h) and the measurement share one definition. Plain C. */

#define ENGINE_DATA_FAILED 0xFFFFFFFFu   /* BASS_ChannelGetData on failure */
#define ENGINE_DATA_SPECTRUM 0x80000007u /* BASS_ChannelGetData: one 32,768-sample spectrum */
#define ENGINE_SPECTRUM_BYTES 65536u     /* audio one spectrum takes */
/* BASS_ChannelGetData: a length from 1 to this is a byte count: takes up to
 * that many bytes of the waiting audio (whole samples) into the buffer and
 * returns how many it took, 0 while none waits. */
#define ENGINE_DATA_MAX_BYTES 0x0FFFFFFFu
/* BASS_ChannelGetData: the spectrum of the 32,768 samples that end q quarters
 * of a transform (q = 1, 2, 3) before the audio taken so far ends, for
 * transforms that overlap the ones taken; takes nothing. It is the
 * quarter-rate transform of those samples: cells from kQuarterRateCells on
 * are 0. */
#define ENGINE_DATA_SPECTRUM_BEFORE(q) (ENGINE_DATA_SPECTRUM | ((unsigned)(q) << 8))

#endif

#ifndef SELVANE_ENGINE_ERRORS_H
#define SELVANE_ENGINE_ERRORS_H

/* The engine's error codes, as BASS_ErrorGetCode returns them after a call
 * that failed. This is the only place they are defined. */
enum EngineError {
    ENGINE_OK = 0,                /* the last call succeeded */
    ENGINE_ERROR_MEMORY = 1,      /* out of memory */
    ENGINE_ERROR_SERVER = 2,      /* the sound server cannot be reached, or the connection was lost */
    ENGINE_ERROR_TIMEOUT = 3,     /* the sound server accepted the connection but has not
                                   * answered for 2 s: it hangs */
    ENGINE_ERROR_DEVICE = 4,      /* no such device, the device is not available, or it went away */
    ENGINE_ERROR_NOT_OPEN = 5,    /* no recording device is open */
    ENGINE_ERROR_HANDLE = 6,      /* not the handle of a recording channel (never valid, or closed) */
    ENGINE_ERROR_PARAMETER = 7,   /* an argument is out of range: input number, pointer, flags, length */
    ENGINE_ERROR_FORMAT = 8,      /* recording format not supported (rate, channel count, sample flags) */
    ENGINE_ERROR_BUSY = 9,        /* the open device is already recording into a channel */
    ENGINE_ERROR_NOT_AVAILABLE = 10, /* the input cannot do that: switch off the active input, or
                                      * set a volume where no volume applies */
    ENGINE_ERROR_NO_DATA = 11,    /* fewer samples are buffered than the request takes */
    ENGINE_ERROR_ALREADY = 14,    /* a device is already open: free it first */
    ENGINE_ERROR_UNKNOWN = -1     /* the sound server refused the request for another reason */
};

#endif

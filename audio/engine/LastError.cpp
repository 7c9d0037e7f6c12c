/*
 * Keeps, per thread, the code and the words of the last engine call. `setLastError` stores both,
 * `lastError` and `lastErrorText` read them back for the calling thread only, and `errorWords`
 * maps each code to a fixed phrase. `withServerText` appends the server's explanation after a
 * colon.
 */
#include "LastError.h"

namespace selvane::engine {
namespace {

thread_local EngineError lastCode = ENGINE_OK;
thread_local std::string lastText;

} // namespace

EngineError lastError() { return lastCode; }

// The pointer stays valid only until this thread's next `setLastError` replaces the text.
const char *lastErrorText() { return lastText.c_str(); }

void setLastError(EngineError error, std::string words)
{
    lastCode = error;
    // Empty `words` fall back to the code's own phrase.
    lastText = words.empty() ? errorWords(error) : std::move(words);
}

const char *errorWords(EngineError error)
{
    switch (error) {
    case ENGINE_OK:
        return "";
    case ENGINE_ERROR_MEMORY:
        return "the audio engine ran out of memory";
    case ENGINE_ERROR_SERVER:
        return "the sound server cannot be reached";
    case ENGINE_ERROR_TIMEOUT:
        return "the sound server does not answer";
    case ENGINE_ERROR_DEVICE:
        return "the recording device is not available";
    case ENGINE_ERROR_NOT_OPEN:
        return "no recording device is open";
    case ENGINE_ERROR_HANDLE:
        return "the recording is closed";
    case ENGINE_ERROR_PARAMETER:
        return "a value given to the audio engine is out of range";
    case ENGINE_ERROR_FORMAT:
        return "the recording device cannot record in this format";
    case ENGINE_ERROR_BUSY:
        return "the recording device is already recording";
    case ENGINE_ERROR_NOT_AVAILABLE:
        return "the input cannot do that";
    case ENGINE_ERROR_NO_DATA:
        return "not enough audio is recorded yet";
    case ENGINE_ERROR_ALREADY:
        return "a recording device is already open";
    case ENGINE_ERROR_UNKNOWN:
        break;
    }
    // `ENGINE_ERROR_UNKNOWN`, and any value outside the listed codes, gets the server-refused
    // wording.
    return "the sound server refused the request";
}

std::string withServerText(const std::string &words, const std::string &serverText)
{
    return serverText.empty() ? words : words + ": " + serverText;
}

} // namespace selvane::engine

#pragma once

#include <string>

#include "EngineErrors.h"

namespace selvane::engine {

// The code of the calling thread's last engine call, and what it means in
// words. Any thread; each thread has its own.
[[nodiscard]] EngineError lastError();
const char *lastErrorText();

// `words` says what happened; empty gives the code's own words.
void setLastError(EngineError error, std::string words = {});

// The code's own words, lower case, without a full stop.
const char *errorWords(EngineError error);

// `words`, then the sound server's own explanation after a colon when it
// gave one.
std::string withServerText(const std::string &words, const std::string &serverText);

// Sets `error` and hands back `value`, the failing call's result.
template <typename T>
T fail(EngineError error, T value)
{
    setLastError(error);
    return value;
}

// Sets `error` told in `words` and hands back `value`.
template <typename T>
T fail(EngineError error, std::string words, T value)
{
    setLastError(error, std::move(words));
    return value;
}

// Clears the error and hands back `value`, the call's result.
template <typename T>
T succeed(T value)
{
    setLastError(ENGINE_OK);
    return value;
}

} // namespace selvane::engine

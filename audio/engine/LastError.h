#pragma once

#include "EngineErrors.h"

namespace selvane::engine {

// The code of the calling thread's last engine call. Any thread; each thread
// has its own.
EngineError lastError();
void setLastError(EngineError error);

// Sets `error` and hands back `value`, the failing call's result.
template <typename T>
T fail(EngineError error, T value)
{
    setLastError(error);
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

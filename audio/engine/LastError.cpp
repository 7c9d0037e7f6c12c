#include "LastError.h"

namespace selvane::engine {
namespace {

thread_local EngineError lastCode = ENGINE_OK;

} // namespace

EngineError lastError() { return lastCode; }

void setLastError(EngineError error) { lastCode = error; }

} // namespace selvane::engine

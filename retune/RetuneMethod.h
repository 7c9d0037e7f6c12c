#pragma once

namespace selvane::retune {

enum class RetuneMethod {
    KeepTempo, // pitch shifted, length kept (Rubber Band)
    Resample,  // played slower or faster: pitch and speed change together
};

} // namespace selvane::retune

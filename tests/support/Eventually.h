#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace selvane::testing {

// Polls `condition` every 10 ms until it holds or `limit` has passed;
// whether it came to hold. The bound only matters when the test fails, so
// it is generous: a loaded machine takes its time, a fault never ends.
inline bool eventually(const std::function<bool()> &condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace selvane::testing

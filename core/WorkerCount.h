#pragma once

#include <thread>

namespace selvane {

// How many worker threads a batch runs: the cores less `spare` (kept for
// the window, say), and at least one, also when the number of cores is
// unknown (hardware_concurrency() gives 0 then).
inline unsigned workerCount(unsigned spare = 0)
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > spare ? cores - spare : 1;
}

} // namespace selvane

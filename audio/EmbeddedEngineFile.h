#pragma once

#include <cstddef>
#include <span>

namespace selvane {

// The engine file bass.dll as it was built with the program, without its
// symbols and debugging sections, embedded into the program file. Start-up
// writes it out when the file is missing (EngineFile.h).
std::span<const std::byte> embeddedEngineFile();

} // namespace selvane

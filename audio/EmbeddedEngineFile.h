#pragma once

#include <cstddef>
#include <span>

namespace selvane {

// The engine file bass.dll as it was built with the program, byte for byte,
// embedded into the program file. Start-up writes it next to the program
// when the file is missing there.
std::span<const std::byte> embeddedEngineFile();

} // namespace selvane

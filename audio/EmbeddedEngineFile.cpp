#include "EmbeddedEngineFile.h"

// SELVANE_ENGINE_FILE: the built bass.dll stripped, as a string literal;
// the build recompiles this file whenever that file changes.
__asm__(".pushsection .rodata\n"
        ".balign 16\n"
        ".globl selvaneEngineFileBegin\n"
        ".hidden selvaneEngineFileBegin\n"
        "selvaneEngineFileBegin:\n"
        ".incbin \"" SELVANE_ENGINE_FILE "\"\n"
        ".globl selvaneEngineFileEnd\n"
        ".hidden selvaneEngineFileEnd\n"
        "selvaneEngineFileEnd:\n"
        ".popsection\n");

extern "C" const std::byte selvaneEngineFileBegin[];
extern "C" const std::byte selvaneEngineFileEnd[];

namespace selvane {

std::span<const std::byte> embeddedEngineFile()
{
    return {selvaneEngineFileBegin, selvaneEngineFileEnd};
}

} // namespace selvane

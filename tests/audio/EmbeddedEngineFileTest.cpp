#include "EmbeddedEngineFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EngineLibrary.h"
#include "ProgramFolder.h"

namespace selvane {
namespace {

namespace fs = std::filesystem;

// The names of an ELF file's sections.
std::vector<std::string> sectionNames(const std::string &elf)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, elf.data(), sizeof header);
    auto section = [&](size_t index) {
        ElfW(Shdr) s;
        std::memcpy(&s, elf.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    const ElfW(Shdr) names = section(header.e_shstrndx);
    std::vector<std::string> found;
    for (size_t i = 1; i < header.e_shnum; ++i)
        found.emplace_back(elf.data() + names.sh_offset + section(i).sh_name);
    return found;
}

// The program carries the engine it was built with, without the symbols and
// debugging sections a written copy has no use for.
TEST(EmbeddedEngineFile, IsTheBuiltEngineWithoutSymbols)
{
    const std::span<const std::byte> embedded = embeddedEngineFile();
    const std::string bytes(reinterpret_cast<const char *>(embedded.data()), embedded.size());
    ASSERT_GT(bytes.size(), sizeof(ElfW(Ehdr)));
    ASSERT_EQ(bytes.compare(0, 4, ELFMAG), 0);
    EXPECT_LT(bytes.size(), fs::file_size(programFolder() / "bass.dll"));
    for (const std::string &name : sectionNames(bytes)) {
        EXPECT_NE(name, ".symtab");
        EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
    }

    // It is the engine all the same: every function is there.
    const fs::path folder = fs::temp_directory_path() / ("selvane-embedded-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "bass.dll", std::ios::binary) << bytes;
    std::string reason;
    EXPECT_TRUE(loadEngineFunctions(folder / "bass.dll", reason)) << reason;
    fs::remove_all(folder);
}

} // namespace
} // namespace selvane

#include "EmbeddedEngineFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "ProgramFolder.h"

namespace selvane {
namespace {

TEST(EmbeddedEngineFile, IsTheBuiltEngineByteForByte)
{
    std::ifstream in(programFolder() / "bass.dll", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<char> built{std::istreambuf_iterator<char>(in), {}};
    const std::span<const std::byte> embedded = embeddedEngineFile();
    ASSERT_EQ(embedded.size(), built.size());
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(),
                           reinterpret_cast<const std::byte *>(built.data())));
}

} // namespace
} // namespace selvane

#include "EngineFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace selvane {
namespace {

namespace fs = std::filesystem;

class EngineFileTest : public testing::Test {
protected:
    EngineFileTest()
    {
        folder = fs::temp_directory_path() /
                 ("selvane-engine-file-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~EngineFileTest() override { fs::remove_all(folder); }

    std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
    const std::string payload = std::string("\x7f" "ELF\0\1\2 engine bytes", 20);
    std::span<const std::byte> bytes{reinterpret_cast<const std::byte *>(payload.data()),
                                     payload.size()};
};

TEST_F(EngineFileTest, MissingFileIsWrittenByteForByte)
{
    EXPECT_EQ(provideEngineFile(folder, bytes), "");
    EXPECT_EQ(read(folder / "bass.dll"), payload);
    // Nothing else is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(EngineFileTest, PresentFileIsUsedAsFound)
{
    std::ofstream(folder / "bass.dll") << "someone else's build";
    EXPECT_EQ(provideEngineFile(folder, bytes), "");
    EXPECT_EQ(read(folder / "bass.dll"), "someone else's build");
}

TEST_F(EngineFileTest, FailuresSayWhatAndLeaveNothing)
{
    EXPECT_NE(provideEngineFile(folder, {}), "");
    EXPECT_FALSE(fs::exists(folder / "bass.dll"));

    // A "folder" that is a file cannot take the engine, not even for root.
    std::ofstream(folder / "plain-file") << "x";
    const std::string error = provideEngineFile(folder / "plain-file", bytes);
    EXPECT_NE(error.find("bass.dll"), std::string::npos) << error;
    EXPECT_EQ(read(folder / "plain-file"), "x");
}

} // namespace
} // namespace selvane

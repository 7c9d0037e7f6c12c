#include "EngineFile.h"

#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane {
namespace {

namespace fs = std::filesystem;

class EngineFileTest : public ::testing::Test {
protected:
    EngineFileTest()
    {
        folder = fs::temp_directory_path() /
                 ("selvane-engine-file-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~EngineFileTest() override
    {
        fs::remove_all(folder);
        if (oldCache)
            ::setenv("XDG_CACHE_HOME", oldCache->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

    // The user's cache folder, inside the test's folder.
    fs::path useCache()
    {
        if (const char *cache = std::getenv("XDG_CACHE_HOME"))
            oldCache = cache;
        ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        return folder / "cache" / "selvane";
    }

    std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
    std::optional<std::string> oldCache;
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

// Installed programs never write under /usr, not even as root: without its
// engine file beside it, the program keeps one in the user's cache.
TEST_F(EngineFileTest, AProgramUnderUsrUsesTheUsersCache)
{
    const fs::path cache = useCache();
    EXPECT_EQ(engineFolder("/usr/lib"), cache) << "writable for root, but a system folder";
    EXPECT_EQ(engineFolder(folder), folder) << "a folder of the user's own";

    const fs::path installed = "/usr/lib/selvane-missing-" + std::to_string(::getpid());
    EXPECT_EQ(provideEngineFile(installed, bytes), "");
    EXPECT_FALSE(fs::exists(installed));
    EXPECT_EQ(read(cache / "bass.dll"), payload);
    EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all) << "private to the user";
    EXPECT_EQ(engineFolder(installed), cache);
}

TEST_F(EngineFileTest, AProgramFolderTheUserCannotWriteUsesTheUsersCache)
{
    const fs::path program = folder / "program";
    fs::create_directories(program);
    fs::permissions(folder, fs::perms::all); // the cache may be made inside it
    std::string why;
    EXPECT_TRUE(selvane::testing::runUnprivileged(
        [&] {
            const fs::path cache = useCache();
            return provideEngineFile(program, bytes).empty() && !fs::exists(program / "bass.dll") &&
                   read(cache / "bass.dll") == payload && engineFolder(program) == cache;
        },
        &why))
        << why;
}

// The cached copy is the program's own: a copy of another version is
// replaced, an equal one left as it is.
TEST_F(EngineFileTest, TheCachedCopyFollowsTheProgram)
{
    const fs::path cache = useCache();
    const fs::path installed = "/usr/lib/selvane-missing-" + std::to_string(::getpid());
    fs::create_directories(cache);
    fs::permissions(cache, fs::perms::owner_all);
    std::ofstream(cache / "bass.dll") << "an older engine";
    EXPECT_EQ(provideEngineFile(installed, bytes), "");
    EXPECT_EQ(read(cache / "bass.dll"), payload);

    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(cache / "bass.dll", stamp);
    EXPECT_EQ(provideEngineFile(installed, bytes), "");
    EXPECT_EQ(fs::last_write_time(cache / "bass.dll"), stamp);
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
}

// The program binds code from its cache, so a cache others may write into
// is refused, and nothing is written there.
TEST_F(EngineFileTest, ACacheOthersMayWriteIsRefused)
{
    const fs::path cache = useCache();
    fs::create_directories(cache);
    fs::permissions(cache, fs::perms::all);
    const std::string problem =
        provideEngineFile("/usr/lib/selvane-missing-" + std::to_string(::getpid()), bytes);
    EXPECT_NE(problem.find(cache.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("not private"), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(cache / "bass.dll"));
}

} // namespace
} // namespace selvane

// Code another user could have written is never loaded: the check of the
// file and its folders, and the engine binding that relies on it. The
// library planted here leaves a mark when its constructor runs.

#include "AudioEngine.h"
#include "ProgramFolder.h"
#include "TrustedFile.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace selvane {
namespace {

namespace fs = std::filesystem;
using testing::runUnprivileged;

const fs::path kMarkerLibrary = SELVANE_MARKER_LIBRARY;

uid_t nobody()
{
    const passwd *user = ::getpwnam("nobody");
    return user ? user->pw_uid : 0;
}

bool ranFrom(const fs::path &library) { return fs::exists(library.string() + ".ran"); }

class UntrustedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/selvane-untrusted-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        root = pattern;
        ::chmod(root.c_str(), 0755); // reachable by the user nobody
    }
    void TearDown() override { fs::remove_all(root); }

    static fs::path folder(const fs::path &path, mode_t mode, uid_t owner = ::geteuid())
    {
        fs::create_directories(path);
        EXPECT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    // The marker library as `path`, with that mode and owner.
    static fs::path plant(const fs::path &path, mode_t mode, uid_t owner = ::geteuid())
    {
        fs::copy_file(kMarkerLibrary, path, fs::copy_options::overwrite_existing);
        EXPECT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    // Binds the engine of a program in `programFolder`; the message it gave.
    static std::string bindEngine(const fs::path &programFolder)
    {
        std::string message;
        AudioEngine engine(programFolder);
        engine.setLoadFailureHook([&](const std::string &m) { message = m; });
        EXPECT_EQ(engine.recordFree(), 0);
        return message;
    }

    fs::path root;
};

struct PlaceCase {
    const char *name;
    bool needsRoot; // to give a file to another user
    // Makes the engine file under the folder; returns it and the reason
    // expected for it (empty: loaded).
    std::function<std::pair<fs::path, std::string>(const fs::path &)> make;
};

TEST_F(UntrustedLibrary, OnlyAFileNoOtherUserCouldHaveWrittenIsLoaded)
{
    const std::string others = "users other than you and root may write ";
    const PlaceCase cases[] = {
        {"the user's own file in the user's folder", false,
         [](const fs::path &base) {
             return std::pair(plant(base / "bass.dll", 0755), std::string());
         }},
        {"a file all may write", false,
         [&](const fs::path &base) {
             return std::pair(plant(base / "bass.dll", 0666), others + "it (mode 0666)");
         }},
        {"a file its group may write", false,
         [&](const fs::path &base) {
             return std::pair(plant(base / "bass.dll", 0775), others + "it (mode 0775)");
         }},
        {"another user's file", true,
         [](const fs::path &base) {
             return std::pair(plant(base / "bass.dll", 0755, nobody()),
                              std::string("it belongs to user nobody, who may change it"));
         }},
        {"the user's file in a sticky folder all may write", false,
         [&](const fs::path &base) {
             folder(base, 01777);
             return std::pair(plant(base / "bass.dll", 0755),
                              others + "into its folder " + base.string() + " (mode 1777)");
         }},
        {"a file planted by another user in a sticky folder", true,
         [](const fs::path &base) {
             folder(base, 01777);
             return std::pair(plant(base / "bass.dll", 0755, nobody()),
                              std::string("it belongs to user nobody, who may change it"));
         }},
        {"a folder of another user", true,
         [](const fs::path &base) {
             folder(base, 0755, nobody());
             return std::pair(plant(base / "bass.dll", 0755),
                              "its folder " + base.string() + " belongs to user nobody, who may change it");
         }},
        {"below a folder all may write", false,
         [&](const fs::path &base) {
             folder(base, 0777);
             folder(base / "program", 0755);
             return std::pair(plant(base / "program" / "bass.dll", 0755),
                              others + "into the folder " + base.string() + " above it (mode 0777)");
         }},
        {"below a sticky folder, in a folder of the user's (as under /tmp)", false,
         [](const fs::path &base) {
             folder(base, 01777);
             folder(base / "program", 0755);
             return std::pair(plant(base / "program" / "bass.dll", 0755), std::string());
         }},
        {"below a sticky folder, in a folder of another user", true,
         [](const fs::path &base) {
             folder(base, 01777);
             folder(base / "program", 0755, nobody());
             return std::pair(plant(base / "program" / "bass.dll", 0755),
                              "its folder " + (base / "program").string() +
                                  " belongs to user nobody, who may change it");
         }},
        {"a link to a file all may write", false,
         [&](const fs::path &base) {
             folder(base / "elsewhere", 0755);
             plant(base / "elsewhere" / "bass.dll", 0666);
             fs::create_symlink(base / "elsewhere" / "bass.dll", base / "bass.dll");
             return std::pair(base / "bass.dll", others + "it (mode 0666)");
         }},
    };
    int number = 0;
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << c.name << ": giving a file to another user needs root\n";
            continue;
        }
        const fs::path base = folder(root / ("case" + std::to_string(++number)), 0755);
        const auto [file, reason] = c.make(base);
        EXPECT_EQ(untrustedFileReason(file), reason);

        const std::string message = bindEngine(file.parent_path());
        const bool loaded = ranFrom(fs::canonical(file));
        if (reason.empty()) {
            // Loaded, and then found to be no engine: the mark shows that
            // the refusals below are the check's doing.
            EXPECT_TRUE(loaded);
            EXPECT_NE(message.find("it has no function"), std::string::npos) << message;
        } else {
            EXPECT_FALSE(loaded) << "its constructor ran";
            EXPECT_EQ(message.rfind("cannot load the audio engine " + file.string() + ": " + reason, 0), 0u)
                << message;
        }
    }
}

TEST_F(UntrustedLibrary, WhatIsNoRegularFileIsRefused)
{
    folder(root / "bass.dll", 0755);
    EXPECT_EQ(untrustedFileReason(root / "bass.dll"), "it is not a regular file");
    EXPECT_NE(bindEngine(root).find(": it is not a regular file"), std::string::npos);
}

// The engine file beside the program, left writable to all and rewritten
// by the user nobody: its code never runs in the program of root.
TEST_F(UntrustedLibrary, AnEngineFileRewrittenByAnotherUserNeverRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user rewrites the file only when the test runs as root";
    const fs::path engine = root / "bass.dll";
    fs::copy_file(programFolder() / "bass.dll", engine);
    ::chmod(engine.c_str(), 0666);
    std::string why;
    ASSERT_TRUE(runUnprivileged(
        [&] {
            std::ifstream in(kMarkerLibrary, std::ios::binary);
            std::ofstream out(engine, std::ios::binary | std::ios::trunc);
            out << in.rdbuf();
            return static_cast<bool>(out.flush());
        },
        &why))
        << why;
    const std::string message = bindEngine(root);
    EXPECT_FALSE(ranFrom(engine));
    EXPECT_NE(message.find(": users other than you and root may write it (mode 0666)"), std::string::npos)
        << message;
}

// Whose a file may be depends on who runs the program: the file of the user
// nobody is refused to root and loaded by nobody.
TEST_F(UntrustedLibrary, TheUsersOwnFileIsLoadedForThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of the user nobody";
    const fs::path base = folder(root / "nobody", 0755, nobody());
    const fs::path engine = plant(base / "bass.dll", 0755, nobody());
    EXPECT_EQ(untrustedFileReason(engine), "it belongs to user nobody, who may change it");
    std::string why;
    EXPECT_TRUE(runUnprivileged([&] { return untrustedFileReason(engine).empty(); }, &why)) << why;
    EXPECT_TRUE(runUnprivileged([&] { bindEngine(base); return ranFrom(engine); }, &why)) << why;
}

// A program folder others may write into is never where the engine file is
// written: the user's cache is.
TEST_F(UntrustedLibrary, AProgramInAFolderAllMayWriteKeepsItsEngineInTheCache)
{
    const fs::path program = folder(root / "program", 01777);
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const std::string before = cache ? cache : "";
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    const fs::path chosen = engineFolder(program);
    const fs::path own = engineFolder(folder(root / "own", 0755));
    if (cache)
        ::setenv("XDG_CACHE_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(chosen, root / "cache" / "selvane");
    EXPECT_EQ(own, root / "own");
}

} // namespace
} // namespace selvane

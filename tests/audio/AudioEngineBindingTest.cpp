// Binding the engine file by name from one folder, at the first call.

#include "AudioEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "ProgramFolder.h"

namespace selvane {
namespace {

namespace fs = std::filesystem;

// The real engine, built next to the test programs.
fs::path builtEngine() { return programFolder() / "bass.dll"; }

// Reads the whole built engine file into a string; if the file cannot be opened the stream yields
// nothing and the string is empty.
std::string engineBytes()
{
    std::ifstream in(builtEngine(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The engine with its section header table's place cleared, so only its
// program headers tell where its contents lie.
std::string withoutSectionTable(std::string elf)
{
    // The header is copied out and back with memcpy, so the string's bytes need no particular
    // alignment; zeroing both the offset and the count of section headers leaves the loader only
    // the program headers to go by.
    ElfW(Ehdr) header;
    std::memcpy(&header, elf.data(), sizeof header);
    header.e_shoff = 0;
    header.e_shnum = 0;
    std::memcpy(elf.data(), &header, sizeof header);
    return elf;
}

// The engine marked as built for another processor than its own.
std::string withOtherMachine(std::string elf)
{
    // AArch64 becomes x86-64 and any other machine becomes AArch64, so the result always differs
    // from what the file held, whichever processor the test runs on.
    uint16_t machine;
    std::memcpy(&machine, elf.data() + offsetof(ElfW(Ehdr), e_machine), sizeof machine);
    machine = machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    std::memcpy(elf.data() + offsetof(ElfW(Ehdr), e_machine), &machine, sizeof machine);
    return elf;
}

// Each test gets its own fresh folder under /tmp, removed afterwards, and collects every load
// failure message the engine reports into messages.
class AudioEngineBinding : public ::testing::Test {
protected:
    fs::path folder;
    std::vector<std::string> messages;

    void SetUp() override
    {
        char pattern[] = "/tmp/selvane-binding-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The hook stores messages instead of letting the default hook print and exit. It captures
    // this, so the returned engine must not outlive the fixture.
    AudioEngine engineInFolder()
    {
        AudioEngine engine(folder);
        engine.setLoadFailureHook([this](const std::string &m) { messages.push_back(m); });
        return engine;
    }

    void writeFile(const fs::path &path, const std::string &content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
};

TEST_F(AudioEngineBinding, BindsAtTheFirstCallAndTriesAgainAfterAFailure)
{
    AudioEngine engine = engineInFolder();
    EXPECT_EQ(engine.enginePath(), folder / "bass.dll");
    EXPECT_TRUE(messages.empty()) << "nothing is bound at construction";

    // Construction binds nothing; the first call tries the file, finds it missing, reports once
    // and returns the call's failure value 0.
    EXPECT_EQ(engine.recordFree(), 0) << "the failure result of the call";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "cannot load the audio engine " + (folder / "bass.dll").string() +
                               ": the file does not exist");
    // Each later call tries the binding again, so two more calls add two more messages, three in
    // all, while returning the failure values for their kind of call.
    EXPECT_EQ(engine.channelGetData(1, nullptr, 0), ENGINE_DATA_FAILED);
    EXPECT_EQ(engine.errorGetCode(), ENGINE_ERROR_UNKNOWN);
    EXPECT_EQ(messages.size(), 3u);

    // Once the file exists, the next call binds without any message, and the engine's own error
    // code is then ENGINE_OK.
    fs::copy_file(builtEngine(), folder / "bass.dll");
    EXPECT_EQ(engine.recordFree(), 1) << "bound once the file is there";
    EXPECT_EQ(engine.errorGetCode(), ENGINE_OK);
    EXPECT_EQ(messages.size(), 3u);
}

TEST_F(AudioEngineBinding, AFileThatIsNotTheEngineIsNamedWithTheReason)
{
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> make;
        std::string reason;
    };
    // Each case writes a different wrong file. "MZ not an ELF file" is 18 bytes, below the size of
    // a header, while 4096 'x' bytes pass the size check but lack the ELF magic. The two cut files
    // stop at 20000 bytes, before the contents their headers point to.
    const Case cases[] = {
        {"not a library", [&](const fs::path &p) { writeFile(p, "MZ not an ELF file"); },
         "it is too short to be a shared library (18 bytes)"},
        {"text as long as a header",
         [&](const fs::path &p) { writeFile(p, std::string(4096, 'x')); },
         "it is not a shared library (no ELF header)"},
        {"a library without the functions",
         [](const fs::path &p) { fs::copy_file(fs::path(SELVANE_OTHER_LIBRARY), p); },
         "it has no function BASS_RecordGetDeviceInfo"},
        // The loader would map these as they are and die of SIGBUS.
        {"cut short", [&](const fs::path &p) { writeFile(p, engineBytes().substr(0, 20000)); },
         "it is damaged or cut short: it has 20000 bytes"},
        {"segments past its end, no section table",
         [&](const fs::path &p) { writeFile(p, withoutSectionTable(engineBytes()).substr(0, 20000)); },
         "it is damaged or cut short: it has 20000 bytes"},
        {"another machine's library",
         [&](const fs::path &p) { writeFile(p, withOtherMachine(engineBytes())); },
         "it is a library for another kind of machine"},
    };
    // Every case starts from a removed file, an empty message list and a new engine, so exactly
    // one message is expected. The check looks for the prefix, the reason and the closing advice
    // as substrings.
    for (const Case &c : cases) {
        fs::remove(folder / "bass.dll");
        c.make(folder / "bass.dll");
        messages.clear();
        AudioEngine engine = engineInFolder();
        // recordInit is the first call here, so it is what triggers the binding.
        EXPECT_EQ(engine.recordInit(0), 0) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("cannot load the audio engine " + (folder / "bass.dll").string() + ": "),
                  std::string::npos)
            << messages[0];
        EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("; delete it and start the program again"), std::string::npos)
            << messages[0];
    }
}

TEST_F(AudioEngineBinding, TheDefaultHookPrintsTheMessageAndExitsWithStatusOne)
{
    // The threadsafe style runs the test binary afresh for the death test instead of forking the
    // current process as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With no hook set, the failure message goes to standard error and the process exits with
    // status 1; the pattern is matched against that output.
    EXPECT_EXIT(AudioEngine(folder).recordFree(), ::testing::ExitedWithCode(1),
                "selvane: cannot load the audio engine .*bass.dll: the file does not exist");
}

TEST_F(AudioEngineBinding, NeverLoadsFromTheCurrentFolder)
{
    // The current folder holds a working engine; the engine's folder has none.
    const fs::path before = fs::current_path();
    fs::create_directory(folder / "current");
    fs::copy_file(builtEngine(), folder / "current" / "bass.dll");
    // The current folder is restored before any expectation, so later tests run in the folder they
    // began in.
    fs::current_path(folder / "current");
    AudioEngine engine = engineInFolder();
    const int freed = engine.recordFree();
    fs::current_path(before);
    // A 0 here shows that the working engine in the current folder was not picked up.
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(AudioEngineBinding, ARelativeFolderIsFixedAtConstruction)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    // "." is made absolute against the current folder at construction, so after that folder
    // changes back, the path still points into the test's folder.
    AudioEngine engine(".");
    fs::current_path(before);
    EXPECT_EQ(engine.enginePath(), fs::absolute(folder / "." / "bass.dll"));
}

// An installed program whose engine file is missing binds the copy start-up
// keeps in the user's cache: it never writes under /usr.
TEST_F(AudioEngineBinding, AProgramUnderUsrWithoutItsEngineBindsTheCachedCopy)
{
    // XDG_CACHE_HOME is saved and restored, because setenv changes it for the whole process and
    // for any test that runs after this one.
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const std::optional<std::string> before = cache ? std::optional<std::string>(cache) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    // The process id makes a folder under /usr/lib that cannot exist. With its engine missing
    // there, the engine path becomes the selvane folder in the redirected cache.
    const AudioEngine engine("/usr/lib/selvane-missing-" + std::to_string(::getpid()));
    if (before)
        ::setenv("XDG_CACHE_HOME", before->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(engine.enginePath(), folder / "selvane" / "bass.dll");
}

TEST(AudioEngineDefaultFolder, IsTheProgramsOwnFolder)
{
    char self[4096] = {};
    // readlink does not end the name with a NUL, so the buffer starts zeroed and one byte is kept
    // free.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(AudioEngine().enginePath(), fs::path(self).parent_path() / "bass.dll");
    // A second engine binds the real file, which the build places next to the test program.
    EXPECT_EQ(AudioEngine().recordFree(), 1) << "the built engine lies next to this test";
}

} // namespace
} // namespace selvane

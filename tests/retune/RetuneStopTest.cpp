// Stopping selvane-retune by signals in each stage of a file's work: it
// ends soon, and leaves neither the output, nor its temporary file, nor the
// folders it made for it, also when a second signal ends it at once.

#include "RetuneProcess.h"
#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

namespace fs = std::filesystem;

enum class Stage { Measuring, Writing, Checking };

struct StopCase {
    const char *name;
    Stage stage;
    int files = 1;            // inputs retuned at the same time
    bool secondSignal = false; // SIGTERM with the SIGINT, before it can react
};

void PrintTo(const StopCase &c, std::ostream *out)
{
    *out << c.name;
}

class StopSignals : public testing::TestWithParam<StopCase> {
protected:
    // Ten minutes of noise: each stage lasts long enough to be caught in.
    // Measured to the end, it would fail as "no reliable tuning": a stop
    // while measuring must end the measurement.
    static void SetUpTestSuite()
    {
        music_ = new testaudio::TempFolder;
        runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", (music_->path() / "a.wav").string(),
                "synth", "600", "whitenoise", "gain", "-12"});
        fs::copy_file(music_->path() / "a.wav", music_->path() / "b.wav");
    }
    static void TearDownTestSuite()
    {
        delete music_;
        music_ = nullptr;
    }

    static testaudio::TempFolder *music_;
};

testaudio::TempFolder *StopSignals::music_ = nullptr;

std::vector<std::string> argumentsFor(const StopCase &c, const fs::path &outputs,
                                      const fs::path &music)
{
    std::vector<std::string> arguments = {"-q", "-j", std::to_string(c.files), "--out-dir",
                                          outputs.string()};
    if (c.stage != Stage::Measuring)
        arguments.insert(arguments.end(), {"--from", "438.5"});
    if (c.stage == Stage::Checking)
        arguments.push_back("--resample"); // writes quickly, to come to the check
    arguments.push_back((music / "a.wav").string());
    if (c.files == 2)
        arguments.push_back((music / "b.wav").string());
    return arguments;
}

// Whether `c`'s stage is under way: the input read, its temporary file
// being written, or that file read again.
bool inStage(const StopCase &c, const RetuneProcess &process, const fs::path &input,
             const fs::path &outputs)
{
    const auto temporary = hiddenFilesUnder(outputs);
    std::error_code gone;
    switch (c.stage) {
    case Stage::Measuring: return temporary.empty() && process.openCount(input) > 0;
    case Stage::Writing:
        return temporary.size() == static_cast<size_t>(c.files) &&
               fs::file_size(temporary.front(), gone) > 0 && !gone;
    case Stage::Checking: return temporary.size() == 1 && process.openCount(temporary.front()) >= 2;
    }
    return false;
}

TEST_P(StopSignals, LeaveNothingBehind)
{
    const StopCase &c = GetParam();
    testaudio::TempFolder folder;
    const fs::path outputs = folder / "out" / "deep";
    RetuneProcess process(argumentsFor(c, outputs, music_->path()));

    ASSERT_TRUE(process.waitUntil(
        [&] { return inStage(c, process, music_->path() / "a.wav", folder.path()); }))
        << "never came to the stage: " << process.errors();
    if (c.secondSignal)
        process.signalAtOnce({SIGINT, SIGTERM});
    else
        process.signal(SIGINT);
    const int status = process.wait();

    if (c.secondSignal) {
        // Ended by whichever of the two its handlers took second.
        ASSERT_TRUE(WIFSIGNALED(status)) << process.errors();
        EXPECT_TRUE(WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT) << WTERMSIG(status);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << process.errors();
        EXPECT_EQ(WEXITSTATUS(status), 130);
        // Only the stop is told: no outcome of work that should have ended.
        EXPECT_EQ(process.errors().rfind("selvane-retune: interrupted", 0), 0u) << process.errors();
    }
    // The folders made for the outputs went with them.
    EXPECT_TRUE(namesIn(folder.path()).empty());
    EXPECT_EQ(namesIn(music_->path()), (std::vector<std::string>{"a.wav", "b.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StopSignals,
    testing::Values(StopCase{"Measuring", Stage::Measuring},
                    StopCase{"MeasuringTwice", Stage::Measuring, 1, true},
                    StopCase{"Writing", Stage::Writing},
                    StopCase{"WritingTwice", Stage::Writing, 1, true},
                    StopCase{"WritingTwoFilesTwice", Stage::Writing, 2, true},
                    StopCase{"Checking", Stage::Checking},
                    StopCase{"CheckingTwice", Stage::Checking, 1, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

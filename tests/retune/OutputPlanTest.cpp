// Where outputs go: names, mirrored trees, clashes with inputs and with
// each other, a previous run's outputs in a searched folder.

#include "OutputPlan.h"

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace selvane;
using namespace selvane::retune;
namespace fs = std::filesystem;

namespace {

// targetLabel writes a whole target with no fraction and keeps any other fraction as given, so
// 432.0 gives "432" and 431.25 gives "431.25". defaultOutput puts that label between the stem and
// the last extension only, so "a.b.mp3" at 440 becomes "a.b.440.mp3" and the earlier dot is left
// alone.
TEST(OutputNames, TargetInTheName)
{
    EXPECT_EQ(targetLabel(432.0), "432");
    EXPECT_EQ(targetLabel(435.5), "435.5");
    EXPECT_EQ(targetLabel(431.25), "431.25");
    EXPECT_EQ(defaultOutput("music/song.flac", 432.0), fs::path("music/song.432.flac"));
    EXPECT_EQ(defaultOutput("a.b.mp3", 440.0), fs::path("a.b.440.mp3"));
}

TEST(OutputPlanning, PreviousOutputsInAFolderAreNotInputs)
{
    testaudio::TempFolder folder;
    for (const char *name : {"song.wav", "song.432.wav", "other.wav"})
        std::ofstream(folder / name) << "x";
    // "song.432.wav" already carries the default target's label, so planning the folder leaves it
    // out and plans only the other two files.
    const auto plan = planOutputs({folder.path()}, OutputChoice{}).files;
    ASSERT_EQ(plan.size(), 2u);
    for (const PlannedFile &file : plan)
        EXPECT_NE(file.input.filename(), "song.432.wav");
}

TEST(OutputPlanning, ClashesFailBeforeAnyWork)
{
    testaudio::TempFolder folder;
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    std::ofstream(folder / "a" / "song.wav") << "x";
    std::ofstream(folder / "b" / "song.wav") << "x";
    OutputChoice choice;
    choice.outputFolder = folder / "out";
    // Both inputs map to out/song.wav. The first in order takes it and the second is marked
    // OutputTaken in the plan itself, before anything is written.
    const auto plan = planOutputs({folder / "a", folder / "b"}, choice).files;
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_FALSE(plan[0].failure);
    EXPECT_EQ(plan[0].output, folder / "out" / "song.wav");
    ASSERT_TRUE(plan[1].failure);
    EXPECT_EQ(plan[1].failure->reason, RetuneFailureReason::OutputTaken);

    // An output folder that is the inputs' own folder would write over them.
    choice.outputFolder = folder / "a";
    const auto onInputs = planOutputs({folder / "a"}, choice).files;
    ASSERT_EQ(onInputs.size(), 1u);
    ASSERT_TRUE(onInputs[0].failure);
    EXPECT_EQ(onInputs[0].failure->reason, RetuneFailureReason::OverwritesAnotherInput);
}

} // namespace

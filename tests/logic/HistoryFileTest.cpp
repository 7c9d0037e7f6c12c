// The history file on a real folder: entries kept and read back, the bound,
// unreadable lines set aside with nothing lost, and where the file lives.
#include "HistoryFile.h"

#include "FileContents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unistd.h>

namespace selvane {
namespace {

namespace fs = std::filesystem;
using selvane::testing::fileText;

class HistoryFileTest : public ::testing::Test {
protected:
    // Each test works in a folder named by the process id, removed before and after so runs do not
    // see each other's files.
    HistoryFileTest()
        : folder(fs::temp_directory_path() / ("selvane-history-" + std::to_string(::getpid())))
    {
        fs::remove_all(folder);
    }
    ~HistoryFileTest() override { fs::remove_all(folder); }

    // Builds a complete entry: a source starting with '/' is a file and anything else a
    // measurement, and cents follows from a4 as 1200 * log2(a4 / 440).
    static HistoryEntry entry(const std::string &source, double a4, bool reliable = true)
    {
        HistoryEntry e;
        e.time = "2026-05-01T12:00:00Z";
        e.kind = source.front() == '/' ? HistorySource::File : HistorySource::Measurement;
        e.source = source;
        e.result.reference = 433.3006f;
        e.result.verdict432 = a4 < 435.0;
        e.result.transforms = 27;
        e.result.secondsAnalysed = 20.062;
        e.result.referenceVerdict432 = true;
        e.result.tuning.reliable = reliable;
        e.result.tuning.a4Hz = a4;
        e.result.tuning.cents = 1200.0 * std::log2(a4 / 440.0);
        e.result.tuning.confidence = 0.83;
        e.result.tuning.uncertaintyCents = 0.4;
        e.result.source = {44100, 2, std::optional(181.5)};
        return e;
    }

    // Writes raw text, creating the folder first, so tests can place damaged lines that append
    // would never write.
    void write(const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    const fs::path folder;
    const fs::path path = folder / "selvane" / "history.jsonl";
};

TEST_F(HistoryFileTest, EntriesComeBackAsTheyWereNewestLast)
{
    HistoryFile history(path);
    HistoryEntry changing = entry("Monitor of Built-in Audio", 432.07);
    changing.result.tuning.change = TuningChange{440.0, 432.07, 61.5};
    ASSERT_FALSE(history.append({changing}));
    // A quoted, comma-bearing path and an unreliable zero estimate check that escaping and
    // optional fields survive the round trip.
    ASSERT_FALSE(history.append({entry("/music/a, \"b\".flac", 441.2), entry("/music/c.ogg", 0, false)}));

    // A fresh HistoryFile reads the file back, so nothing rests on state kept in the first object.
    const HistoryLoad loaded = HistoryFile(path).load();
    EXPECT_TRUE(loaded.error.empty()) << loaded.error;
    EXPECT_FALSE(loaded.setAside);
    ASSERT_EQ(loaded.entries.size(), 3u);
    const HistoryEntry &first = loaded.entries[0];
    EXPECT_EQ(first.kind, HistorySource::Measurement);
    EXPECT_EQ(first.source, "Monitor of Built-in Audio");
    EXPECT_EQ(first.time, "2026-05-01T12:00:00Z");
    EXPECT_EQ(first.result.reference, 433.3006f); // exactly the float it was
    EXPECT_TRUE(first.result.verdict432);
    EXPECT_EQ(first.result.tuning.a4Hz, 432.07);
    EXPECT_EQ(first.result.tuning.confidence, 0.83);
    EXPECT_EQ(first.result.tuning.uncertaintyCents, 0.4);
    EXPECT_TRUE(first.result.referenceVerdict432);
    EXPECT_FALSE(first.result.tuning.noSignal);
    ASSERT_TRUE(first.result.tuning.change);
    EXPECT_EQ(first.result.tuning.change->fromA4Hz, 440.0);
    EXPECT_EQ(first.result.tuning.change->atSeconds, 61.5);
    EXPECT_FALSE(loaded.entries[1].result.tuning.change);
    EXPECT_EQ(first.result.transforms, 27);
    EXPECT_EQ(first.result.secondsAnalysed, 20.062);
    EXPECT_EQ(first.result.source.durationSeconds, std::optional(181.5));
    EXPECT_EQ(first.result.source.channels, 2);
    EXPECT_EQ(loaded.entries[1].source, "/music/a, \"b\".flac");
    EXPECT_EQ(loaded.entries[1].kind, HistorySource::File);
    EXPECT_FALSE(loaded.entries[1].result.verdict432);
    EXPECT_FALSE(loaded.entries[2].result.tuning.reliable);

    const std::string text = fileText(path);
    // There is one line per entry, each ending in a newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find("\"uncertainty_cents\":null"), std::string::npos) << text;
}

TEST_F(HistoryFileTest, TheOldestGoBeyondTheLimit)
{
    // A limit of 5 with nine entries in three appends drops the four oldest, 0 to 3, and keeps 4
    // to 8.
    HistoryFile history(path, 5);
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<HistoryEntry> entries;
        for (int i = 0; i < 3; ++i)
            entries.push_back(entry("/music/" + std::to_string(batch * 3 + i) + ".flac", 432));
        ASSERT_FALSE(history.append(entries));
    }
    const HistoryLoad loaded = history.load();
    ASSERT_EQ(loaded.entries.size(), 5u);
    EXPECT_EQ(loaded.entries.front().source, "/music/4.flac");
    EXPECT_EQ(loaded.entries.back().source, "/music/8.flac");
    const std::string text = fileText(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

struct DamageCase {
    const char *name;
    const char *damage; // between two good lines, or at the end when the second is left out
    // False puts the damage last, with no good line after it.
    bool lastLineGood;
};

class HistoryDamage : public HistoryFileTest, public ::testing::WithParamInterface<DamageCase> {};

// Only what does not read goes aside; a line cut short at the end is no
// damage of the whole file.
TEST_P(HistoryDamage, OnlyTheUnreadableLineIsSetAside_AndTheReadableEntriesStay)
{
    const DamageCase c = GetParam();
    const std::string good = historyLine(entry("/music/good.flac", 432)) + "\n";
    const std::string last = c.lastLineGood ? historyLine(entry("Line in", 440)) + "\n" : "";
    write(good + c.damage + last);

    HistoryFile history(path);
    const HistoryLoad loaded = history.load();
    ASSERT_TRUE(loaded.setAside);
    EXPECT_EQ(loaded.setAside->parent_path(), path.parent_path());
    // The set-aside copy ends the line with a newline even when the damaged line had none.
    std::string damage = c.damage;
    if (damage.back() != '\n')
        damage += '\n';
    EXPECT_EQ(fileText(*loaded.setAside), damage); // nothing of it is lost
    EXPECT_EQ(loaded.unreadable, 1u);
    // The history is rewritten with only the readable lines, in their order.
    EXPECT_EQ(fileText(path), good + last) << "what reads stays in the history";
    ASSERT_EQ(loaded.entries.size(), c.lastLineGood ? 2u : 1u);
    EXPECT_EQ(loaded.entries[0].source, "/music/good.flac");

    // The history goes on from what could be read.
    ASSERT_FALSE(history.append({entry("/music/new.flac", 432)}));
    // After the rewrite the next load finds nothing to set aside.
    const HistoryLoad again = history.load();
    EXPECT_FALSE(again.setAside);
    EXPECT_EQ(again.entries.size(), loaded.entries.size() + 1);
}

// Each case names one kind of damage; the cut-off one has no newline and ends the file.
INSTANTIATE_TEST_SUITE_P(
    Damage, HistoryDamage,
    ::testing::Values(DamageCase{"NotJson", "this is not json\n", true},
                      DamageCase{"WrongType", "{\"time\": 5, \"kind\": \"file\"}\n", true},
                      DamageCase{"MissingField", "{\"time\": \"2026-05-01T12:00:00Z\"}\n", true},
                      DamageCase{"BinaryGarbage", "\x01\x02\xff\xfe\n", true},
                      DamageCase{"CutOffLastLine", "{\"time\":\"2026-05-01T1", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HistoryFileTest, AnEntryAfterACutOffLineStartsALineOfItsOwn)
{
    // The file ends mid-line without a newline, so append must start the new entry on a fresh line
    // for the cut-off line alone to be set aside and the new entry to read.
    write(historyLine(entry("/music/good.flac", 432)) + "\n{\"time\":\"2026-05");
    HistoryFile history(path);
    ASSERT_FALSE(history.append({entry("/music/after.flac", 432)}));
    const HistoryLoad loaded = history.load();
    ASSERT_TRUE(loaded.setAside);
    ASSERT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(loaded.entries[1].source, "/music/after.flac");
}

TEST_F(HistoryFileTest, NoFileIsAnEmptyHistory)
{
    const HistoryLoad loaded = HistoryFile(path).load();
    EXPECT_TRUE(loaded.entries.empty());
    EXPECT_TRUE(loaded.error.empty());
    // Loading a missing history does not create the file.
    EXPECT_FALSE(fs::exists(path));
}

TEST(HistoryPath, FollowsTheXdgDataFolder)
{
    // An absolute data folder gets selvane/history.jsonl. A relative one falls back to the home
    // folder's .local/share, and with neither the path is empty.
    EXPECT_EQ(historyPath("/data", "/home/u"), fs::path("/data/selvane/history.jsonl"));
    // A relative XDG_DATA_HOME is to be ignored.
    EXPECT_EQ(historyPath("data", "/home/u"), fs::path("/home/u/.local/share/selvane/history.jsonl"));
    EXPECT_EQ(historyPath(nullptr, "/home/u"), fs::path("/home/u/.local/share/selvane/history.jsonl"));
    EXPECT_EQ(historyPath(nullptr, nullptr), fs::path());
}

TEST(HistoryTime, IsUtcToTheSecond)
{
    // Seconds since the epoch come out as ISO 8601 in UTC with a trailing Z and no fractional
    // part.
    EXPECT_EQ(historyTime(std::chrono::system_clock::from_time_t(1777636800)),
              "2026-05-01T12:00:00Z");
}

} // namespace
} // namespace selvane

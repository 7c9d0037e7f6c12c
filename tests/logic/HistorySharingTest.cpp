// The history shared by several windows on a real folder: writers at once
// (threads and processes) lose nothing, a window kept waiting on the lock
// keeps its entries, a full disk leaves whole lines, links and FIFOs are
// refused, and only the tail of a long file is read.
#include "HistoryFile.h"

#include "FileContents.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace selvane {
namespace {

namespace fs = std::filesystem;
using selvane::testing::fileText;
using selvane::testing::namesIn;

HistoryEntry entry(const std::string &source)
{
    HistoryEntry e;
    e.time = "2026-05-01T12:00:00Z";
    e.source = source;
    e.result.reference = 433.3006f;
    e.result.verdict432 = true;
    e.result.tuning.reliable = true;
    e.result.tuning.a4Hz = 432.0;
    e.result.tuning.confidence = 0.8;
    e.result.source = {44100, 2, std::nullopt};
    return e;
}

std::vector<std::string> sources(const HistoryLoad &load)
{
    std::vector<std::string> names;
    for (const HistoryEntry &e : load.entries)
        names.push_back(e.source);
    return names;
}

class HistorySharing : public ::testing::Test {
protected:
    HistorySharing()
    {
        char pattern[] = "/tmp/selvane-history-sharing-XXXXXX";
        if (::mkdtemp(pattern))
            folder = pattern;
        path = folder / "history.jsonl";
    }
    ~HistorySharing() override
    {
        if (mounted)
            ::umount2(disk().c_str(), MNT_DETACH);
        fs::remove_all(folder);
    }

    // A 64-KiB tmpfs to fill, unmounted with the fixture; the test is
    // skipped where none can be mounted (check IsSkipped() after).
    fs::path disk() const { return folder / "disk"; }
    void mountSmallDisk()
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
        fs::create_directory(disk());
        if (::mount("tmpfs", disk().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    // Writes blocks of `blockSize` bytes into disk()/filler until it is full.
    void fillDisk(size_t blockSize)
    {
        std::ofstream filler(disk() / "filler", std::ios::binary);
        const std::string block(blockSize, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }

    fs::path folder;
    fs::path path;
    bool mounted = false;
};

// Writers append one entry at a time, "<writer>/<n>", under a small limit so
// that trims run all the time. What remains of each writer must be the
// newest of its entries without a gap: an entry lost to another's trim
// leaves one.
void expectNothingLost(const HistoryLoad &load, size_t writers, size_t each, size_t limit)
{
    EXPECT_TRUE(load.error.empty()) << load.error;
    EXPECT_FALSE(load.setAside);
    EXPECT_EQ(load.entries.size(), limit);
    std::map<std::string, std::vector<int>> seen;
    for (const std::string &source : sources(load)) {
        const size_t slash = source.find('/');
        seen[source.substr(0, slash)].push_back(std::stoi(source.substr(slash + 1)));
    }
    EXPECT_LE(seen.size(), writers);
    for (const auto &[writer, numbers] : seen) {
        SCOPED_TRACE("writer " + writer);
        EXPECT_EQ(numbers.back(), static_cast<int>(each) - 1);
        for (size_t i = 1; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << "entries lost before " << numbers[i];
    }
}

constexpr size_t kWriters = 4;
constexpr size_t kEach = 60;
constexpr size_t kLimit = 40;

void writeEntries(const fs::path &path, const std::string &writer, bool *ok)
{
    HistoryFile history(path, kLimit, std::chrono::seconds(60));
    for (size_t n = 0; n < kEach; ++n)
        if (history.append({entry(writer + "/" + std::to_string(n))}))
            *ok = false;
}

TEST_F(HistorySharing, WritersInThreadsAtOnceLoseNothing)
{
    bool ok[kWriters] = {true, true, true, true};
    std::vector<std::thread> writers;
    for (size_t w = 0; w < kWriters; ++w)
        writers.emplace_back(writeEntries, path, "t" + std::to_string(w), &ok[w]);
    for (std::thread &writer : writers)
        writer.join();
    for (bool each : ok)
        EXPECT_TRUE(each);
    expectNothingLost(HistoryFile(path, kLimit).load(), kWriters, kEach, kLimit);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"history.jsonl"}) << "temporaries left";
}

TEST_F(HistorySharing, WritersInProcessesAtOnceLoseNothing)
{
    std::vector<pid_t> children;
    for (size_t w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            writeEntries(path, "p" + std::to_string(w), &ok);
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expectNothingLost(HistoryFile(path, kLimit).load(), kWriters, kEach, kLimit);
}

// Another window holds the lock, as one stopped in the middle of its trim
// would, and then puts its rewrite in place: this window's entry waits in
// memory and lands in the rewritten file with the next one.
TEST_F(HistorySharing, AWindowKeptWaitingKeepsItsEntriesForTheRewrittenFile)
{
    HistoryFile history(path, kHistoryLimit, std::chrono::milliseconds(50));
    ASSERT_FALSE(history.append({entry("before")}));

    const int other = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const auto error = history.append({entry("while locked")});
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("locked"), std::string::npos) << *error;
    std::ofstream(folder / "rewrite", std::ios::binary) << historyLine(entry("other window")) << '\n';
    fs::rename(folder / "rewrite", path);
    ::close(other);

    ASSERT_FALSE(history.append({entry("after")}));
    EXPECT_EQ(sources(history.load()),
              (std::vector<std::string>{"other window", "while locked", "after"}));
}

TEST_F(HistorySharing, AFullDiskLeavesWholeLinesAndSaysSo)
{
    mountSmallDisk();
    if (IsSkipped())
        return;
    const fs::path history = disk() / "history.jsonl";
    HistoryFile file(history, 10);
    for (int n = 0; n < 8; ++n)
        ASSERT_FALSE(file.append({entry("kept/" + std::to_string(n))}));
    fillDisk(4096);
    const std::string before = fileText(history);

    // A batch larger than what is left: written in part, then cut off again.
    std::vector<HistoryEntry> batch;
    for (int n = 0; n < 20; ++n)
        batch.push_back(entry("full/" + std::to_string(n) + std::string(300, 'n')));
    const auto error = file.append(batch);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("No space left on device"), std::string::npos) << *error;
    EXPECT_EQ(fileText(history), before);
    const HistoryLoad read = HistoryFile(history, 10).load();
    EXPECT_FALSE(read.setAside);
    EXPECT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.entries.size(), 8u);

    // Space again: what waited is written with the next entry, and the trim
    // that follows leaves no temporary behind.
    fs::remove(disk() / "filler");
    ASSERT_FALSE(file.append({entry("last")}));
    const HistoryLoad after = HistoryFile(history, 10).load();
    ASSERT_EQ(after.entries.size(), 10u);
    EXPECT_EQ(after.entries.back().source, "last");
    EXPECT_EQ(after.entries[8].source, "full/19" + std::string(300, 'n'));
    EXPECT_EQ(namesIn(disk()), std::set<std::string>{"history.jsonl"});
}

TEST_F(HistorySharing, ATrimOnAFullDiskKeepsTheHistory)
{
    mountSmallDisk();
    if (IsSkipped())
        return;
    const fs::path history = disk() / "history.jsonl";
    std::vector<HistoryEntry> many;
    for (int n = 0; n < 40; ++n)
        many.push_back(entry("many/" + std::to_string(n)));
    ASSERT_FALSE(HistoryFile(history).append(many)); // no trim under the default limit
    fillDisk(1024);
    const std::string before = fileText(history);
    HistoryFile small(history, 5);
    const auto trimmed = small.append({entry("x")});
    // The entry fits in the file's last page or not; the rewrite never fits.
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(fileText(history).substr(0, before.size()), before) << "the history is as it was";
    EXPECT_EQ(namesIn(disk()), (std::set<std::string>{"filler", "history.jsonl"}))
        << "no temporary left";
}

TEST_F(HistorySharing, ALinkAtTheHistoryIsNeverFollowed)
{
    const fs::path victim = folder / "victim";
    std::ofstream(victim) << "precious\n";
    fs::create_symlink(victim, path);
    HistoryFile history(path);
    const auto error = history.append({entry("x")});
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("is a link"), std::string::npos) << *error;
    EXPECT_NE(history.load().error.find("is a link"), std::string::npos);
    EXPECT_EQ(fileText(victim), "precious\n");

    fs::remove(path);
    fs::create_symlink(folder / "nowhere", path); // a dangling one: nothing made through it
    EXPECT_TRUE(history.append({entry("x")}));
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

// Temporaries are made afresh under names nobody can guess, never through
// a link; those left by a killed window go when the lock is next taken.
TEST_F(HistorySharing, TemporariesNeverFollowLinksAndLeftoversGo)
{
    const fs::path victim = folder / "victim";
    std::ofstream(victim) << "precious\n";
    HistoryFile history(path, 3);
    ASSERT_FALSE(history.append({entry("0"), entry("1"), entry("2")}));
    fs::create_symlink(victim, folder / ("history.jsonl.tmp-" + std::to_string(::getpid())));
    std::ofstream(folder / "history.jsonl.tmp-4242") << "left by a killed window";
    ASSERT_FALSE(history.append({entry("3")}));
    EXPECT_EQ(fileText(victim), "precious\n");
    EXPECT_EQ(sources(history.load()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"history.jsonl", "victim"}));

    // Also without a trim: whoever takes the lock next clears them.
    std::ofstream(folder / "history.jsonl.tmp-4243") << "left by a window ended by SIGTERM";
    history.load();
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"history.jsonl", "victim"}));
}

TEST_F(HistorySharing, AFifoIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    HistoryFile history(path);
    const HistoryLoad load = history.load();
    EXPECT_EQ(load.error, path.string() + " is not a regular file");
    const auto error = history.append({entry("x")});
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, path.string() + " is not a regular file");
}

// A history grown far past its limit (by an older version, say) is read
// from its tail: the newest entries, nothing older looked at, and the next
// append brings it back to the limit.
TEST_F(HistorySharing, OnlyTheTailOfALongHistoryIsRead)
{
    {
        std::ofstream out(path, std::ios::binary);
        out << "damage far back, never read\n";
        for (int n = 0; n < 1000; ++n)
            out << historyLine(entry(std::to_string(n))) << '\n';
    }
    HistoryFile history(path, 100);
    const HistoryLoad load = history.load();
    EXPECT_FALSE(load.setAside);
    ASSERT_EQ(load.entries.size(), 100u);
    EXPECT_EQ(load.entries.front().source, "900");
    ASSERT_FALSE(history.append({entry("new")}));
    const std::string text = fileText(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100);
    EXPECT_EQ(text.find("damage"), std::string::npos);
}

TEST_F(HistorySharing, RemovingTakesWhatOthersAppended)
{
    HistoryFile mine(path);
    HistoryFile other(path);
    ASSERT_FALSE(mine.append({entry("a"), entry("b"), entry("a"), entry("c")}));
    const HistoryLoad shown = mine.load();
    ASSERT_FALSE(other.append({entry("from another window")}));
    ASSERT_FALSE(mine.remove({shown.entries[0], shown.entries[3]}));
    EXPECT_EQ(sources(mine.load()), (std::vector<std::string>{"b", "a", "from another window"}));
    ASSERT_FALSE(other.append({entry("later")}));
    EXPECT_EQ(sources(other.load()).back(), "later");
}

} // namespace
} // namespace selvane

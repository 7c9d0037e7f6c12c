// The history with 10,000 entries (its limit): reading the file, adding a
// result, and Help > History from the file read to the table shown
// (offscreen); and a history grown to 432 MB, of which only the tail is
// read: its load should cost what the full history's does, in time and in
// peak memory (the process's peak resident size, reported as peak_rss_mb).
#include "HistoryFile.h"
#include "HistoryWindow.h"

#include "TestAudio.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::vector<selvane::HistoryEntry> manyEntries(size_t count)
{
    std::vector<selvane::HistoryEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        selvane::HistoryEntry entry;
        entry.time = "2026-05-01T12:00:00Z";
        entry.source = "/home/user/Music/Some Artist/Some Album/" + std::to_string(i) +
                       " A song with a longer name.flac";
        const double a4 = 430.0 + static_cast<double>(i % 100) / 10;
        entry.result.reference = static_cast<float>(a4 + 1.3);
        entry.result.verdict432 = a4 < 435.0;
        entry.result.transforms = 242;
        entry.result.secondsAnalysed = 179.8;
        entry.result.tuning.reliable = true;
        entry.result.tuning.a4Hz = a4;
        entry.result.tuning.cents = 1200 * std::log2(a4 / 440);
        entry.result.tuning.confidence = 0.83;
        entry.result.tuning.uncertaintyCents = 0.6;
        entry.result.source = {44100, 2, std::optional(180.0)};
        entries.push_back(entry);
    }
    return entries;
}

selvane::testaudio::TempFolder &benchFolder()
{
    static selvane::testaudio::TempFolder folder;
    return folder;
}

const fs::path &fullHistory()
{
    static const fs::path path = [] {
        const fs::path file = benchFolder() / "history.jsonl";
        selvane::HistoryFile(file).append(manyEntries(selvane::kHistoryLimit));
        return file;
    }();
    return path;
}

// 432 MB of entries, as a history that an older version let grow.
const fs::path &hugeHistory()
{
    static const fs::path path = [] {
        const fs::path file = benchFolder() / "huge.jsonl";
        std::string block;
        for (const selvane::HistoryEntry &entry : manyEntries(1000))
            block += selvane::historyLine(entry) + '\n';
        std::ofstream out(file, std::ios::binary);
        for (size_t written = 0; written < 432'000'000; written += block.size())
            out << block;
        return file;
    }();
    return path;
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_HistoryLoad(benchmark::State &state)
{
    selvane::HistoryFile history(fullHistory());
    for (auto _ : state)
        benchmark::DoNotOptimize(history.load());
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);

void BM_HistoryLoadOf432MB(benchmark::State &state)
{
    selvane::HistoryFile history(hugeHistory());
    for (auto _ : state)
        benchmark::DoNotOptimize(history.load());
    state.counters["file_mb"] = static_cast<double>(fs::file_size(hugeHistory())) / 1e6;
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_HistoryLoadOf432MB)->Unit(benchmark::kMillisecond);

// A result added to a full history: mostly one line appended, now and then
// the oldest tenth dropped.
void BM_HistoryAppendWhenFull(benchmark::State &state)
{
    const fs::path file = benchFolder() / "appended.jsonl";
    fs::copy_file(fullHistory(), file, fs::copy_options::overwrite_existing);
    selvane::HistoryFile history(file);
    const std::vector<selvane::HistoryEntry> one = manyEntries(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(history.append(one));
}
BENCHMARK(BM_HistoryAppendWhenFull)->Unit(benchmark::kMicrosecond);

void BM_HistoryWindowShown(benchmark::State &state)
{
    selvane::HistoryFile history(fullHistory());
    for (auto _ : state) {
        selvane::HistoryWindow window(nullptr);
        window.setEntries(history.load().entries);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.table()->model()->rowCount());
    }
}
BENCHMARK(BM_HistoryWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The history with 10,000 entries (its limit): reading the file, and
// Help > History from the file read to the table shown (offscreen).
#include "HistoryFile.h"
#include "HistoryWindow.h"

#include "TestAudio.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

namespace fs = std::filesystem;

const fs::path &fullHistory()
{
    static selvane::testaudio::TempFolder folder;
    static const fs::path path = [] {
        const fs::path file = folder / "history.jsonl";
        std::vector<selvane::HistoryEntry> entries;
        for (size_t i = 0; i < selvane::kHistoryLimit; ++i) {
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
        selvane::HistoryFile(file).append(entries);
        return file;
    }();
    return path;
}

void BM_HistoryLoad(benchmark::State &state)
{
    selvane::HistoryFile history(fullHistory());
    for (auto _ : state)
        benchmark::DoNotOptimize(history.load());
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);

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

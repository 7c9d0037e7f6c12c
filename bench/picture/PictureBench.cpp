// Drawing the picture of a tuning and writing it as a file: SVG and PNG,
// for the details of a 1-minute piece (a timeline of 11 stretches).
#include "FileAnalysis.h"
#include "MusicSignals.h"
#include "PictureFile.h"
#include "TestAudio.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace selvane;

const picture::PictureData &pieceData()
{
    // Built once, on first use: a 60-s mono chord piece at 432 Hz is written as a 44.1 kHz WAV in
    // a temporary folder and analysed, and the picture data is copied out before the folder goes.
    // std::get throws if the analysis returned anything but an Analysis.
    static const picture::PictureData data = [] {
        testaudio::TempFolder folder;
        const fs::path wav = folder / "piece.wav";
        testaudio::writeWav(wav, selvane::testing::chordPiece(432.0, 60.0), 44100, 1);
        SpectrumTransform transform;
        const auto outcome = analysis::analyseFile(wav, {}, transform);
        picture::PictureData made;
        made.title = "piece.wav";
        made.details = std::get<analysis::Analysis>(outcome).tuningDetails;
        made.reference = std::get<analysis::Analysis>(outcome).reference;
        return made;
    }();
    return data;
}

void BM_DrawAndWrite(benchmark::State &state, picture::PictureFormat format)
{
    const picture::PictureData &data = pieceData();
    testaudio::TempFolder folder;
    const fs::path file = folder / "picture";
    size_t bytes = 0;
    // Each iteration overwrites the same file, so bytes is the size of the last picture drawn.
    for (auto _ : state) {
        const QByteArray picture = picture::renderPicture(data, format);
        std::ofstream(file, std::ios::binary).write(picture.constData(), picture.size());
        bytes = static_cast<size_t>(picture.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // stretches is the length of the analysed piece's timeline.
    state.counters["stretches"] = static_cast<double>(data.details.timeline.size());
}
BENCHMARK_CAPTURE(BM_DrawAndWrite, Svg, picture::PictureFormat::Svg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawAndWrite, Png, picture::PictureFormat::Png)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is made, so Qt needs no display, and the application exists
    // before any benchmark draws.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

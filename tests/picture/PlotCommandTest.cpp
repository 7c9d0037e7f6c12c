// selvane-analyze's pictures and timeline as users ask for them: --plot
// DIR, --plot-format, --timeline, --timeline-csv; Qt loaded only for
// pictures; a hostile name never writes outside DIR.
#include "SvgShapes.h"

#include "FileContents.h"
#include "MusicSignals.h"
#include "ProgramRun.h"
#include "TestAudio.h"

#include <QImage>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace selvane::picture {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;
using selvane::testing::fileText;
using selvane::testing::namesIn;
using Json = nlohmann::json;

ta::ProgramResult analyze(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), SELVANE_ANALYZE);
    return ta::runProgram(arguments);
}

class PlotCommand : public ::testing::Test {
protected:
    // A piano piece tuned to `a4`, as a WAV file in the folder.
    fs::path piece(const std::string &name, double a4, double seconds = 6.0)
    {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        ta::writeWav(path, selvane::testing::pianoPiece(a4, seconds), 44100, 1);
        return path;
    }

    ta::TempFolder folder;
};

TEST_F(PlotCommand, OneSvgPerFileNamedAfterIt)
{
    const fs::path plots = folder / "plots" / "made"; // made when missing
    const auto run = analyze({"--plot", plots.string(), piece("a/Song.wav", 432.0, 3.0),
                              piece("b/song.wav", 440.0, 3.0)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(namesIn(plots), (std::set<std::string>{"Song.tuning.svg", "song-2.tuning.svg"}));
    const QByteArray svg = QByteArray::fromStdString(fileText(plots / "Song.tuning.svg"));
    ASSERT_EQ(svgread::svgError(svg), QString());
    bool titled = false;
    for (const auto &shape : svgread::svgShapes(svg))
        titled |= shape.kind == QLatin1String("title") && shape.text == QLatin1String("Song.wav");
    EXPECT_TRUE(titled);
}

TEST_F(PlotCommand, PngOnAsking)
{
    const fs::path plots = folder / "plots";
    const auto run = analyze({"--plot", plots.string(), "--plot-format", "png", piece("x.wav", 432.0, 3.0)});
    ASSERT_EQ(run.status, 0) << run.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((plots / "x.tuning.png").string()), "PNG"));
    EXPECT_EQ(image.size(), QSize(900, 600));
}

// A name full of path and shell syntax, and a link planted under the
// picture's name pointing out of the folder: the picture lands in the
// folder as a file of its own, and nothing outside it changes.
TEST_F(PlotCommand, AHostileNameNeverEscapesTheFolder)
{
    const fs::path plots = folder / "plots";
    fs::create_directory(plots);
    const fs::path outside = folder / "outside.txt";
    std::ofstream(outside) << "keep";
    fs::create_symlink(outside, plots / "evil.tuning.svg");
    const fs::path hostile = piece("..\n$(touch pwned);..\\x.wav", 432.0, 3.0);
    const fs::path evil = piece("evil.wav", 432.0, 3.0);
    const auto before = namesIn(folder.path());

    const auto run = analyze({"--plot", plots.string(), hostile.string(), evil.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(namesIn(folder.path()), before);
    EXPECT_EQ(fileText(outside), "keep");
    EXPECT_EQ(namesIn(plots),
              (std::set<std::string>{"___touch pwned__.._x.tuning.svg", "evil.tuning.svg"}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(plots / "evil.tuning.svg")));
}

TEST_F(PlotCommand, AFolderThatCannotBeMadeFailsBeforeAnalysing)
{
    const fs::path file = folder / "file";
    std::ofstream(file) << "a file, not a folder";
    const auto run = analyze({"--plot", (file / "plots").string(), piece("x.wav", 432.0, 2.0)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot make the folder"), std::string::npos) << run.err;
}

// A picture whose name is one of the inputs is not written over it.
TEST_F(PlotCommand, APictureNeverReplacesAnInput)
{
    const fs::path plots = folder / "plots";
    fs::create_directories(plots);
    std::ofstream(plots / "x.tuning.svg") << "an input";
    const auto run = analyze({"--plot", plots.string(), piece("x.wav", 432.0, 2.0).string(),
                              (plots / "x.tuning.svg").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((plots / "x.tuning.svg").string() + ": it is one of the inputs"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(fileText(plots / "x.tuning.svg"), "an input");
    EXPECT_EQ(namesIn(plots), std::set<std::string>{"x.tuning.svg"});
}

// Qt's libraries load only when a picture is asked for.
TEST_F(PlotCommand, QtLoadsOnlyForPictures)
{
    const fs::path wav = piece("x.wav", 432.0, 2.0);
    setenv("LD_DEBUG", "files", 1);
    const auto plain = analyze({wav.string()});
    const auto plotted = analyze({"--plot", (folder / "plots").string(), wav.string()});
    unsetenv("LD_DEBUG");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err.find("libQt6"), std::string::npos);
    EXPECT_NE(plotted.err.find("libQt6Gui"), std::string::npos);
}

struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
};

// The test's name in ctest, stable between runs.
void PrintTo(const UsageCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlotUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(PlotUsage, IsAUsageError)
{
    const auto run = analyze(GetParam().arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err.rfind("selvane-analyze: ", 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, PlotUsage,
    ::testing::Values(UsageCase{"TimelineWithoutJson", {"--timeline", "x.wav"}},
                      UsageCase{"FormatWithoutPlot", {"--plot-format", "png", "x.wav"}},
                      UsageCase{"UnknownFormat", {"--plot", "d", "--plot-format", "gif", "x.wav"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The timeline in the JSON and in its own CSV file agree stretch by stretch.
TEST_F(PlotCommand, TimelineAsJsonAndCsv)
{
    const fs::path csv = folder / "timeline.csv";
    const auto run = analyze({"--json", "--timeline", "--timeline-csv", csv.string(),
                              piece("x.wav", 432.0, 16.0)});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json result = Json::parse(run.out);
    const Json &timeline = result.at("timeline");
    ASSERT_GE(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].at("start"), 0.0);
    EXPECT_EQ(timeline[0].at("end"), 10.0);
    EXPECT_EQ(timeline[1].at("start"), 5.0);

    std::istringstream rows(fileText(csv));
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "path,start,end,a4_hz,cents,uncertainty_cents,reliable");
    for (const Json &stretch : timeline) {
        ASSERT_TRUE(std::getline(rows, line));
        std::ostringstream expected;
        const auto figure = [](const Json &value) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", value.get<double>());
            return std::string(text);
        };
        expected << (folder / "x.wav").string() << ',' << figure(stretch.at("start")) << ','
                 << figure(stretch.at("end")) << ',';
        if (stretch.at("reliable").get<bool>()) {
            EXPECT_NEAR(stretch.at("a4_hz").get<double>(), 432.0, 0.5);
            expected << figure(stretch.at("a4_hz")) << ',' << figure(stretch.at("cents")) << ','
                     << figure(stretch.at("uncertainty_cents")) << ",true";
        } else {
            EXPECT_TRUE(stretch.at("a4_hz").is_null());
            expected << ",,,false";
        }
        EXPECT_EQ(line, expected.str());
    }
    EXPECT_FALSE(std::getline(rows, line));
}

} // namespace
} // namespace selvane::picture

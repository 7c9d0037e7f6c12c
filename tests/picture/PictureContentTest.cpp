// The picture's content, read back from its SVG: where the estimate, the
// histogram's peak and the timeline's points lie, for tunings made in code
// and for synthetic music analysed as selvane-analyze does.
#include "SvgShapes.h"

#include "FileAnalysis.h"
#include "MusicSignals.h"
#include "PictureFile.h"
#include "PictureGeometry.h"
#include "PictureStyle.h"
#include "TestAudio.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace selvane::picture {
namespace {

using svgread::shapesOf;
using svgread::svgError;
using svgread::SvgShape;
using svgread::svgShapes;

TuningEstimate reliableTuning(double cents, double uncertaintyCents)
{
    TuningEstimate tuning;
    tuning.reliable = true;
    tuning.cents = cents;
    tuning.a4Hz = 440.0 * std::pow(2.0, cents / 1200.0);
    tuning.confidence = 0.9;
    tuning.uncertaintyCents = uncertaintyCents;
    return tuning;
}

std::vector<SvgShape> drawnShapes(const PictureData &data)
{
    return svgShapes(renderPicture(data, PictureFormat::Svg));
}

analysis::Analysis analysed(const std::vector<int16_t> &samples)
{
    testaudio::TempFolder folder;
    const auto wav = folder / "music.wav";
    testaudio::writeWav(wav, samples, 44100, 1);
    SpectrumTransform transform;
    const auto outcome = analysis::analyseFile(wav, {}, transform);
    const auto *result = std::get_if<analysis::Analysis>(&outcome);
    EXPECT_NE(result, nullptr);
    return result ? *result : analysis::Analysis{};
}

struct EstimateCase {
    const char *name;
    double cents;
    double uncertainty;
    double shownAt; // cents on the histogram
};

void PrintTo(const EstimateCase &c, std::ostream *out)
{
    *out << c.name;
}

class EstimateLine : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(EstimateLine, StandsAtTheFoldedDeviationWithItsBand)
{
    const EstimateCase c = GetParam();
    PictureData data;
    data.details.overall = reliableTuning(c.cents, c.uncertainty);
    const auto shapes = drawnShapes(data);

    const auto lines = shapesOf(shapes, "polyline", kEstimate);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 2u);
    EXPECT_NEAR(lines[0].points[0].x(), deviationX(c.shownAt), 0.01);
    EXPECT_NEAR(lines[0].points[1].x(), deviationX(c.shownAt), 0.01);

    // The band spans the uncertainty either side, wrapping round ±50 cents.
    double bandWidth = 0.0;
    for (const SvgShape &band : shapesOf(shapes, "rect", kBand)) {
        EXPECT_GE(band.rect.left(), histogramPlot().left() - 0.01);
        EXPECT_LE(band.rect.right(), histogramPlot().right() + 0.01);
        bandWidth += band.rect.width();
    }
    EXPECT_NEAR(bandWidth, deviationX(2 * c.uncertainty) - deviationX(0), 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Picture, EstimateLine,
    ::testing::Values(EstimateCase{"At432", -31.5, 1.2, -31.5},
                      EstimateCase{"Above440", 3.25, 0.5, 3.25},
                      EstimateCase{"FarBelowFoldsUp", -60.0, 2.0, 40.0},
                      EstimateCase{"BandWrapsRound", -49.0, 3.0, -49.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Picture, NoEstimateLineWithoutASteadyPitch)
{
    PictureData data;
    data.details.overall.confidence = 0.2;
    data.details.deviationHistogram[10] = 1.0;
    EXPECT_TRUE(shapesOf(drawnShapes(data), "polyline", kEstimate).empty());
}

// The marks of 432 and 440 Hz at their deviations, whatever the tuning.
TEST(Picture, MarksAt432And440)
{
    const auto shapes = drawnShapes(PictureData{});
    const auto marks432 = shapesOf(shapes, "polyline", kMark432);
    const auto marks440 = shapesOf(shapes, "polyline", kMark440);
    ASSERT_FALSE(marks432.empty());
    ASSERT_FALSE(marks440.empty());
    EXPECT_NEAR(marks432[0].points[0].x(), deviationX(1200 * std::log2(432.0 / 440.0)), 0.01);
    EXPECT_NEAR(marks440[0].points[0].x(), deviationX(0.0), 0.01);
}

// The tallest bar of a piece tuned to 432 Hz is the bin of -31.77 cents.
TEST(Picture, HistogramPeakOfMusicAt432)
{
    const analysis::Analysis result = analysed(selvane::testing::pianoPiece(432.0, 12.0));
    const auto &bins = result.tuningDetails.deviationHistogram;
    const int peak = static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    EXPECT_EQ(peak, 18) << "the bin [-32, -31) cents";

    PictureData data;
    data.details = result.tuningDetails;
    const auto bars = shapesOf(drawnShapes(data), "rect", kBars);
    ASSERT_FALSE(bars.empty());
    const auto tallest = std::max_element(bars.begin(), bars.end(), [](const auto &a, const auto &b) {
        return a.rect.height() < b.rect.height();
    });
    EXPECT_NEAR(tallest->rect.left(), deviationX(-32.0), 0.01);
    EXPECT_NEAR(tallest->rect.right(), deviationX(-31.0), 0.01);
    EXPECT_NEAR(tallest->rect.height(), histogramPlot().height(), 0.01);
    EXPECT_NEAR(tallest->rect.bottom(), histogramPlot().bottom(), 0.01);
}

// 20 s at 440 Hz, then 20 s at 432 Hz: the stretches wholly before the
// change sit on the 440 line, those wholly after it on the 432 line.
TEST(Picture, TimelineOfATuningThatChanges)
{
    std::vector<int16_t> samples = selvane::testing::pianoPiece(440.0, 20.0);
    const std::vector<int16_t> after = selvane::testing::pianoPiece(432.0, 20.0);
    samples.insert(samples.end(), after.begin(), after.end());
    PictureData data;
    data.details = analysed(samples).tuningDetails;
    const TimelineScale scale = timelineScale(data.details);

    int before = 0, later = 0;
    for (const SvgShape &point : shapesOf(drawnShapes(data), "circle", kBars)) {
        const double seconds = scale.seconds(point.rect.center().x());
        const double hz = scale.hz(point.rect.center().y());
        if (seconds <= 15.0) {
            EXPECT_NEAR(hz, 440.0, 0.5) << "at " << seconds << " s";
            ++before;
        } else if (seconds >= 25.0) {
            EXPECT_NEAR(hz, 432.0, 0.5) << "at " << seconds << " s";
            ++later;
        }
    }
    EXPECT_GE(before, 2);
    EXPECT_GE(later, 2);
}

// A stretch without a steady pitch shows no point; the others show at
// their middles.
TEST(Picture, TimelineLeavesUnsteadyStretchesEmpty)
{
    PictureData data;
    data.details.secondsAnalysed = 20.0;
    data.details.timeline = {{0.0, 10.0, reliableTuning(-31.0, 1.0)},
                             {5.0, 15.0, TuningEstimate{}},
                             {10.0, 20.0, reliableTuning(0.0, 1.0)}};
    const TimelineScale scale = timelineScale(data.details);
    const auto points = shapesOf(drawnShapes(data), "circle", kBars);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(scale.seconds(points[0].rect.center().x()), 5.0, 1e-6);
    EXPECT_NEAR(scale.seconds(points[1].rect.center().x()), 15.0, 1e-6);
    EXPECT_NEAR(scale.hz(points[1].rect.center().y()), 440.0, 1e-6);
}

TEST(Picture, NumbersAreWrittenInIt)
{
    PictureData data;
    data.details.overall = reliableTuning(-31.53, 0.48);
    data.details.overall.a4Hz = 432.07;
    data.details.secondsAnalysed = 20.06;
    data.reference = 433.3006f;
    QStringList texts;
    for (const SvgShape &text : drawnShapes(data))
        if (text.kind == QLatin1String("text"))
            texts << text.text;
    for (const char *expected : {"A4 = 432.07 Hz", "-31.53 cents", "± 0.12 Hz (± 0.48 cents)",
                                 "Confidence 90 %", "20.1 s analysed",
                                 "Reference found: 433.3006 Hz"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

// A file's name is the title: markup and control characters in it neither
// break the SVG nor add to it.
TEST(Picture, HostileTitleStaysText)
{
    PictureData data;
    data.title = "a</title><script>alert(1)</script>\x01\"&.flac";
    const QByteArray svg = renderPicture(data, PictureFormat::Svg);
    ASSERT_EQ(svgError(svg), QString());
    const QString shown = QString::fromUtf8("a</title><script>alert(1)</script>\uFFFD\"&.flac");
    int titles = 0;
    QString drawn; // the drawing may split the text where the font changes
    for (const SvgShape &shape : svgShapes(svg)) {
        EXPECT_NE(shape.kind, QLatin1String("script"));
        titles += shape.kind == QLatin1String("title") && shape.text == shown;
        if (shape.kind == QLatin1String("text"))
            drawn += shape.text;
    }
    EXPECT_EQ(titles, 1);
    EXPECT_TRUE(drawn.startsWith(shown)) << drawn.toStdString();
}

// The PNG is the same drawing: the estimate's colour down its line.
TEST(Picture, PngShowsTheSameDrawing)
{
    PictureData data;
    data.details.overall = reliableTuning(20.0, 0.0);
    QImage image;
    ASSERT_TRUE(image.loadFromData(renderPicture(data, PictureFormat::Png), "PNG"));
    EXPECT_EQ(image.size(), QSize(kPictureWidth, kPictureHeight));
    const QRectF plot = histogramPlot();
    const QColor onLine = image.pixelColor(std::lround(deviationX(20.0) - 0.5), plot.center().y());
    EXPECT_EQ(onLine.rgb(), kEstimate.rgb());
    EXPECT_EQ(image.pixelColor(5, 5).rgb(), kBackground.rgb());
}

} // namespace
} // namespace selvane::picture

// Files dropped on the real window, started over the real engine: made in
// the test as WAV, FLAC and MP3, analysed as selvane-analyze does.
#include "LiveWindow.h"

#include "PulseServer.h"
#include "TestAudio.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace selvane::test {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PulseServer;
using namespace selvane::testaudio;

// A short piece of plucked notes (A, C#, E) tuned to `a4` Hz.
fs::path writePiece(const TempFolder &folder, const std::string &name, double a4)
{
    const fs::path wav = folder / (fs::path(name).stem().string() + ".wav");
    ToneSpec tone;
    for (double semitones : {0.0, 4.0, 7.0})
        for (const Partial &p : harmonicNote(a4 * std::pow(2.0, semitones / 12), 0.2, 4))
            tone.partials.push_back(p);
    tone.seconds = 3.0;
    writeWav(wav, makeTone(tone), tone.rate, tone.channels);
    const fs::path target = folder / name;
    if (target != wav)
        convertWithFfmpeg(wav, target);
    return target;
}

class FileDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.setDefaultSource("sine"));
        ASSERT_TRUE(live.start());
    }

    // Drops the addresses on the window as a file manager would; true when
    // the window took the drop.
    bool drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(50, 50);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&live.window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&live.window, &dropped);
        return dropped.isAccepted();
    }

    bool dropFiles(std::initializer_list<fs::path> paths)
    {
        QList<QUrl> urls;
        for (const fs::path &path : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        return drop(urls);
    }

    bool waitForCheck()
    {
        return waitFor([&] { return !live.window.fileCheck().running(); }, 20000);
    }

    QString badgeToolTip()
    {
        return control<QWidget>(live.window, live.shows("Img432") ? "Img432" : "Img432No")
            ->toolTip();
    }

    QString hint() { return control<QLabel>(live.window, "Label4")->text(); }

    PulseServer server{{sineSource("sine", 440)}};
    LiveWindow live;
    TempFolder folder;
};

struct FormatCase {
    const char *name;
    double a4;
    bool is432;
};

// Whether the line of the tooltip that starts with `start` tells A4 within
// 0.05 Hz of `a4Hz`.
bool tellsA4(const QString &tip, const QString &start, double a4Hz)
{
    const QRegularExpression figure(QRegularExpression::escape(start) +
                                    QStringLiteral("A4 = ([0-9]+\\.[0-9]+) ± "));
    const QRegularExpressionMatch match = figure.match(tip);
    return match.hasMatch() && std::abs(match.captured(1).toDouble() - a4Hz) <= 0.05;
}

class FileDropFormats : public FileDrop, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FileDropFormats, ShowsTheFilesBadgeAndTuning)
{
    const FormatCase c = GetParam();
    const fs::path file = writePiece(folder, c.name, c.a4);
    ASSERT_TRUE(dropFiles({file}));
    EXPECT_FALSE(control<QPushButton>(live.window, "CmdStart")->isEnabled());
    ASSERT_TRUE(waitForCheck());

    EXPECT_EQ(live.shows("Img432"), c.is432);
    EXPECT_EQ(live.shows("Img432No"), !c.is432);
    EXPECT_EQ(live.shows("LblNo"), !c.is432);
    EXPECT_TRUE(control<QPushButton>(live.window, "CmdStart")->isEnabled());
    const QString tip = badgeToolTip();
    EXPECT_TRUE(tip.startsWith(QLatin1String(c.name))) << tip.toStdString();
    EXPECT_TRUE(tellsA4(tip, QString(), c.a4)) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QLatin1String("3.0 s analysed"))) << tip.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, FileDropFormats,
                         ::testing::Values(FormatCase{"a432.wav", 432.0, true},
                                           FormatCase{"a432.flac", 432.0, true},
                                           FormatCase{"a432.mp3", 432.0, true},
                                           FormatCase{"a440.flac", 440.0, false}),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(FileDrop, AFolderListsEveryFileAndABadOneDoesNotStopTheOthers)
{
    const fs::path music = folder / "music";
    fs::create_directory(music);
    TempFolder scratch;
    for (const auto &[name, a4] : {std::pair{"1 low.wav", 440.0}, {"2 bad.flac", 0.0},
                                   {"3 high.flac", 432.0}}) {
        if (a4 == 0.0)
            std::ofstream(music / name) << "not audio at all";
        else
            fs::rename(writePiece(scratch, name, a4), music / name);
    }
    ASSERT_TRUE(dropFiles({music}));
    ASSERT_TRUE(waitForCheck());

    EXPECT_TRUE(live.shows("Img432")); // the last file's badge
    const QString tip = badgeToolTip();
    EXPECT_TRUE(tip.startsWith(QLatin1String("3 high.flac\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QLatin1String("All 3 files:"))) << tip.toStdString();
    EXPECT_TRUE(tellsA4(tip, QStringLiteral("1 low.wav: No432, "), 440.0)) << tip.toStdString();
    const qsizetype bad = tip.indexOf(QLatin1String("\n2 bad.flac: "));
    ASSERT_GE(bad, 0) << tip.toStdString();
    EXPECT_FALSE(tip.mid(bad).startsWith(QLatin1String("\n2 bad.flac: No432")));
    EXPECT_FALSE(tip.mid(bad).startsWith(QLatin1String("\n2 bad.flac: 432")));
    EXPECT_TRUE(tellsA4(tip, QStringLiteral("3 high.flac: 432, "), 432.0)) << tip.toStdString();
}

TEST_F(FileDrop, RemoteAddressesAreRefused)
{
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/song.flac"))}));
    EXPECT_FALSE(live.window.fileCheck().running());
}

TEST_F(FileDrop, ADropDuringALiveMeasurementIsRefusedWithANote)
{
    const fs::path file = writePiece(folder, "a432.wav", 432.0);
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    ASSERT_TRUE(live.window.timer1()->isEnabled());
    dropFiles({file});
    EXPECT_FALSE(live.window.fileCheck().running());
    EXPECT_TRUE(live.shows("Label4"));
    EXPECT_EQ(hint(), QLatin1String("Stop the measurement to check files"));
    EXPECT_TRUE(live.window.timer1()->isEnabled()); // the measurement goes on
}

TEST_F(FileDrop, EscCancelsTheCheckWithoutAVerdict)
{
    const fs::path file = writePiece(folder, "a432.wav", 432.0);
    ASSERT_TRUE(dropFiles({file}));
    ASSERT_TRUE(live.window.fileCheck().running());
    QTest::keyClick(&live.window, Qt::Key_Escape);

    EXPECT_FALSE(live.window.fileCheck().running());
    EXPECT_FALSE(live.shows("Img432"));
    EXPECT_FALSE(live.shows("Img432No"));
    EXPECT_TRUE(control<QPushButton>(live.window, "CmdStart")->isEnabled());
    EXPECT_EQ(hint(), QLatin1String("File check cancelled"));
}

} // namespace
} // namespace selvane::test

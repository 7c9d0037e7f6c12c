// The tuning details window over the real window and engine: after a live
// measurement from a private sound server, while one runs, and after a check
// of dropped files.
#include "LiveWindow.h"

#include "MusicSignals.h"
#include "PulseServer.h"
#include "TestAudio.h"
#include "TuningDetailsWindow.h"
#include "TuningPictureView.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

#include <cstdlib>
#include <fstream>

namespace selvane::test {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PulseServer;
using namespace selvane::testaudio;

// With SELVANE_SCREENSHOTS set to a folder, the windows' looks land there
// as PNG files, to be looked at.
void keepScreenshot(QWidget *widget, const char *name)
{
    // Nothing is saved unless the variable is set. The folder must already exist, because
    // grab().save does not create it.
    if (const char *folder = std::getenv("SELVANE_SCREENSHOTS"))
        widget->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

class DetailsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.addPipeSource("music")) << server.error();
        ASSERT_TRUE(live.startOver(server, "music"));
    }

    // Keeps the pipe fed with a piano piece at 432 Hz, a quarter second at
    // a time, in order.
    void feed()
    {
        // A block is 11,025 samples, a quarter second at 44,100 Hz. It is cut short at the end of
        // the piece, and position then wraps to 0, so the piece loops.
        const size_t block = std::min<size_t>(11025, music.size() - position);
        server.writeToPipe("music", std::span(music).subspan(position, block));
        position = (position + block) % music.size();
        fed += block;
    }

    // The same, no faster than it would play, so that a measurement takes
    // its time.
    void feedInTime()
    {
        if (!clock.isValid())
            clock.start();
        // This keeps at most half a second ahead of the wall clock. At 2 s elapsed the limit is
        // 2.5 × 44100 = 110,250 samples, so once ten blocks have gone out, nothing more is
        // written. The clock starts on the first call.
        if (fed < (clock.elapsed() / 1000.0 + 0.5) * 44100)
            feed();
    }

    bool measure(const char *seconds)
    {
        // live.measure calls feed as it waits, so the pipe never runs dry during the measurement.
        return live.measure(seconds, [this] { feed(); });
    }

    TuningDetailsWindow *details() { return live.window.tuningDetailsWindow(); }

    const picture::PictureData &shown()
    {
        // When no picture is shown, the expectation fails, and the empty static object is returned
        // so later reads do not dereference an empty optional.
        static const picture::PictureData none;
        const auto &data = details()->pictureView()->picture();
        EXPECT_TRUE(data.has_value());
        return data ? *data : none;
    }

    PulseServer server;
    LiveWindow live;
    std::vector<int16_t> music = selvane::testing::pianoPiece(432.0, 8.0);
    size_t position = 0;
    size_t fed = 0; // samples
    QElapsedTimer clock;
};

TEST_F(DetailsWindow, AfterAMeasurementShowsItsTuning)
{
    ASSERT_TRUE(measure("4"));
    ASSERT_TRUE(live.shows("Img432"));
    live.window.mnuTuningDetails()->trigger();
    ASSERT_NE(details(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(details()));

    const TuningDetails &completed = live.window.measurementCycle().completedTuning();
    EXPECT_TRUE(completed.overall.reliable);
    EXPECT_NEAR(completed.overall.a4Hz, 432.0, 1.0);
    EXPECT_EQ(shown().details.overall.a4Hz, completed.overall.a4Hz);
    EXPECT_GT(shown().details.secondsAnalysed, 3.0);
    EXPECT_FALSE(shown().details.timeline.empty());
    ASSERT_TRUE(shown().reference.has_value());
    // The reference with one decimal must match the label's first five characters. For example,
    // "433.3006" gives "433.3".
    EXPECT_EQ(QString::number(*shown().reference, 'f', 1), live.frequencyText().left(5));
    EXPECT_EQ(details()->entryCount(), 1);
    // After a live measurement there is a single entry, so the file table and count are hidden.
    EXPECT_TRUE(control<QTableView>(*details(), "tableFiles")->isHidden());
    EXPECT_TRUE(control<QLabel>(*details(), "labelCount")->isHidden());
    keepScreenshot(details(), "details-after-measurement");
}

// The badge lets the mouse through; a click on it opens the window all
// the same, and Esc closes it.
TEST_F(DetailsWindow, BadgeClickOpensAndEscCloses)
{
    ASSERT_TRUE(measure("2"));
    QWidget *badge = control<QWidget>(live.window, live.shows("Img432") ? "Img432" : "Img432No");
    // The click goes to the central widget at the badge's centre, because the badge passes mouse
    // events through.
    QTest::mouseClick(live.window.centralWidget(), Qt::LeftButton, {}, badge->geometry().center());
    ASSERT_NE(details(), nullptr);
    EXPECT_TRUE(details()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(details()));
    QTest::keyClick(details(), Qt::Key_Escape);
    // Closing with Esc must destroy the window, since the accessor then returns null.
    EXPECT_TRUE(waitFor([&] { return details() == nullptr; }));

    // Nothing under the click: nothing opens.
    QTest::mouseClick(live.window.centralWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(details(), nullptr);
}

// Open while measuring, the window follows the estimate so far, then shows
// the completed measurement; the progress bar's tooltip tells it too.
TEST_F(DetailsWindow, FollowsARunningMeasurement)
{
    // A 6 s length keeps the measurement running long enough to open the window and watch it
    // mid-way.
    control<QLineEdit>(live.window, "textSec")->setText(QStringLiteral("6"));
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    live.window.mnuTuningDetails()->trigger();
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(shown().title, "Measuring…");

    // The bar's tooltip follows each transform, the window each second.
    const auto tip = [&] { return control<QProgressBar>(live.window, "ProgBar")->toolTip(); };
    // Feeding happens inside the predicate, so audio keeps arriving at playing speed while the
    // test waits. "A4 = 43" matches any estimate from 430 to 439.
    ASSERT_TRUE(waitFor([&] {
        feedInTime();
        return tip().contains(QLatin1String("\nSo far: A4 = 43")) &&
               details()->pictureView()->picture()->details.overall.reliable;
    }, 10000)) << tip().toStdString();
    EXPECT_TRUE(tip().startsWith(QLatin1String("Measuring 6 s: "))) << tip().toStdString();
    EXPECT_TRUE(live.window.timer1()->isEnabled());
    // While running, the title stays "Measuring…" and no reference is given, even once the
    // estimate is reliable.
    EXPECT_EQ(shown().title, "Measuring…");
    EXPECT_FALSE(shown().reference.has_value());
    EXPECT_NEAR(shown().details.overall.a4Hz, 432.0, 1.0);
    EXPECT_GT(shown().details.secondsAnalysed, 0.5);
    keepScreenshot(details(), "details-while-measuring");

    ASSERT_TRUE(waitFor([&] {
        feedInTime();
        return !live.window.timer1()->isEnabled();
    }, 20000));
    EXPECT_EQ(shown().title, "Measurement");
    EXPECT_TRUE(shown().reference.has_value());
    EXPECT_EQ(shown().details.overall.a4Hz,
              live.window.measurementCycle().completedTuning().overall.a4Hz);
}

// A measurement stopped without a verdict leaves the last completed one
// in the window.
TEST_F(DetailsWindow, AStoppedMeasurementGivesWayToTheLastVerdict)
{
    ASSERT_TRUE(measure("2"));
    live.window.mnuTuningDetails()->trigger();
    const double completed = shown().details.overall.a4Hz;
    // A 30 s length cannot finish before the Stop click.
    control<QLineEdit>(live.window, "textSec")->setText(QStringLiteral("30"));
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        feedInTime();
        return shown().title == "Measuring…";
    }, 5000));
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStop"), Qt::LeftButton);
    ASSERT_FALSE(live.window.timer1()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return shown().title == "Measurement"; }, 5000));
    // The stopped run has no verdict, so the window falls back to the earlier measurement's A4.
    EXPECT_EQ(shown().details.overall.a4Hz, completed);
}

TEST_F(DetailsWindow, SavesThePictureAsPngOrSvg)
{
    ASSERT_TRUE(measure("2"));
    live.window.mnuTuningDetails()->trigger();
    TempFolder folder;
    QString error;
    const QString png = QString::fromStdString((folder / "tuning.png").string());
    // The upper-case extension still yields SVG, checked by the file's first five bytes.
    const QString svg = QString::fromStdString((folder / "tuning.SVG").string());
    ASSERT_TRUE(details()->saveTo(png, &error)) << error.toStdString();
    ASSERT_TRUE(details()->saveTo(svg, &error)) << error.toStdString();
    EXPECT_FALSE(QImage(png, "PNG").isNull());
    std::ifstream written(folder / "tuning.SVG");
    std::string start(5, '\0');
    written.read(start.data(), 5);
    EXPECT_EQ(start, "<?xml");

    // The folder "none" does not exist, so the save fails and must fill in the error text.
    EXPECT_FALSE(details()->saveTo(QString::fromStdString((folder / "none" / "x.png").string()),
                                   &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DetailsWindow, AfterAFileCheckListsTheFilesAndShowsTheChosenOne)
{
    TempFolder folder;
    const fs::path low = writePluckedChord(folder, "1 low.wav", 440.0);
    const fs::path bad = folder / "2 bad.wav";
    // A file with a .wav name but no audio gives the "not analysed" row.
    std::ofstream(bad) << "not audio at all";
    const fs::path high = writePluckedChord(folder, "3 high.wav", 432.0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(low.string())),
                  QUrl::fromLocalFile(QString::fromStdString(bad.string())),
                  QUrl::fromLocalFile(QString::fromStdString(high.string()))});
    // The drag-enter comes before the drop, as in a real drag.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&live.window, &enter);
    QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&live.window, &dropped);
    // The check runs in the background: it is still running straight after the drop.
    ASSERT_TRUE(live.window.fileCheck().running());
    ASSERT_TRUE(waitFor([&] { return !live.window.fileCheck().running(); }, 20000));

    live.window.mnuTuningDetails()->trigger();
    ASSERT_NE(details(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(details()));
    EXPECT_EQ(control<QLabel>(*details(), "labelCount")->text(),
              "3 files: 1 at 432 Hz, 1 No432, 0 without a steady pitch, 1 not analysed");
    auto *table = control<QTableView>(*details(), "tableFiles");
    EXPECT_TRUE(table->isVisible());
    QAbstractItemModel *rows = table->model();
    auto cell = [&](int row, int column) { return rows->index(row, column).data().toString(); };
    ASSERT_EQ(rows->rowCount(), 3);
    ASSERT_EQ(rows->columnCount(), 4);
    const QStringList titles{"File", "Verdict", "A4 ± cents", "Confidence"};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(rows->headerData(column, Qt::Horizontal).toString(), titles[column]);
    // Row 2 is selected on open because the badge reflects the last file, 3 high.wav.
    EXPECT_EQ(table->currentIndex().row(), 2); // the file the badge is for
    EXPECT_EQ(cell(2, 0), "3 high.wav");
    EXPECT_EQ(cell(2, 1), "432");
    EXPECT_TRUE(cell(2, 2).startsWith(QLatin1String("432.0"))) << cell(2, 2).toStdString();
    EXPECT_TRUE(cell(2, 2).endsWith(QLatin1String(" cents"))) << cell(2, 2).toStdString();
    EXPECT_TRUE(cell(2, 3).endsWith(QLatin1String(" %")));
    EXPECT_EQ(cell(1, 1), "Not analysed: not audio");
    EXPECT_TRUE(cell(1, 2).isEmpty());
    // The whole path in every row's tooltip.
    for (int column = 0; column < 4; ++column)
        EXPECT_TRUE(rows->index(2, column).data(Qt::ToolTipRole).toString().startsWith(
            QString::fromStdString(high.string() + "\n")));
    // Wide enough to read: every cell and title shows whole.
    for (int column = 0; column < 4; ++column) {
        // Titles may fill their column exactly, but cell texts must be strictly narrower than it.
        const int room = table->columnWidth(column);
        EXPECT_LE(table->horizontalHeader()->fontMetrics().horizontalAdvance(titles[column]), room)
            << column;
        for (int row = 0; row < 3; ++row)
            EXPECT_LT(table->fontMetrics().horizontalAdvance(cell(row, column)), room)
                << cell(row, column).toStdString();
    }
    EXPECT_EQ(shown().title, "3 high.wav");
    EXPECT_NEAR(shown().details.overall.a4Hz, 432.0, 0.5);
    keepScreenshot(details(), "details-after-file-check");

    // Sorted by A4, highest first: the 440 Hz file leads; choosing it shows its picture.
    table->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, 0), "1 low.wav");
    EXPECT_EQ(cell(1, 0), "3 high.wav");
    // After the sort, 3 high.wav sits in row 1, and the current index moved with it.
    EXPECT_EQ(table->currentIndex().data().toString(), "3 high.wav"); // the choice stays
    table->setCurrentIndex(rows->index(0, 0));
    // Entry 0 is the first file dropped, which is also the top row after this sort.
    EXPECT_EQ(details()->currentEntry(), 0);
    EXPECT_EQ(shown().title, "1 low.wav");
    EXPECT_NEAR(shown().details.overall.a4Hz, 440.0, 0.5);
    table->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(cell(0, 0), "1 low.wav");
    EXPECT_EQ(cell(2, 0), "3 high.wav");
    // Sorting by name restores the drop order, so row 1 is 2 bad.wav.
    table->setCurrentIndex(rows->index(1, 0)); // the file that failed has no picture
    EXPECT_FALSE(details()->pictureView()->picture().has_value());
}

} // namespace
} // namespace selvane::test

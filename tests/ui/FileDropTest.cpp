// Files dropped on the real window, started over the real engine: made in
// the test as WAV, FLAC and MP3, analysed as selvane-analyze does.
#include "LiveWindow.h"

#include "PulseServer.h"
#include "TestAudio.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace selvane::test {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PulseServer;
using namespace selvane::testaudio;

// Each test starts the live window over a private sound server with sineSource sources "sine" at
// 440 and "other" at 432, plus a temporary folder for the files it writes.
class FileDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test at once if the window cannot start over the "sine"
        // source.
        ASSERT_TRUE(live.startOver(server, "sine"));
    }

    // Drops the addresses on the window as a file manager would, offering
    // `actions` with Shift held (which proposes a move where one is offered);
    // the action the window took, Qt::IgnoreAction when it refused. The
    // action it answered while the drag moved over it goes to `moving`.
    Qt::DropAction dropAs(const QList<QUrl> &urls, Qt::DropActions actions,
                          Qt::DropAction *moving = nullptr)
    {
        // Enter, move and drop are sent by hand with the same data and point, so the window's
        // handlers run in the order a real drag gives them.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(50, 50);
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(&live.window, &enter);
        // A refused enter ends the drag, so no move or drop is sent, as with a real source.
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        // As in Qt's own delivery, the move starts from the enter's answer.
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        move.setDropAction(enter.dropAction());
        move.accept();
        QApplication::sendEvent(&live.window, &move);
        if (moving)
            *moving = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        QDropEvent dropped(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(&live.window, &dropped);
        // An unaccepted drop counts as IgnoreAction, whatever action it carries.
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }

    bool drop(const QList<QUrl> &urls)
    {
        // Copy and move are both offered, as a file manager offers them.
        return dropAs(urls, Qt::CopyAction | Qt::MoveAction) != Qt::IgnoreAction;
    }

    bool dropFiles(std::initializer_list<fs::path> paths)
    {
        QList<QUrl> urls;
        for (const fs::path &path : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        return drop(urls);
    }

    // A file address as file managers write it: the name's bytes
    // percent-encoded, whatever their encoding.
    static QUrl fileAddress(const QByteArray &host, const fs::path &path)
    {
        return QUrl::fromEncoded("file://" + host +
                                 QByteArray::fromStdString(path.string()).toPercentEncoding("/"));
    }

    bool waitForCheck()
    {
        // The check finishes through the event loop, so this polls for up to 20 s until fileCheck
        // stops running.
        return waitFor([&] { return !live.window.fileCheck().running(); }, 20000);
    }

    QString badgeToolTip()
    {
        return control<QWidget>(live.window, live.shows("Img432") ? "Img432" : "Img432No")
            ->toolTip();
    }

    QString hint() { return control<QLabel>(live.window, "Label4")->text(); }

    // server is declared before live, so the server exists when SetUp starts the window over it
    // and outlives the window at teardown.
    PulseServer server{{sineSource("sine", 440), sineSource("other", 432)}};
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
    // Escaping start makes names such as "3 high.flac: 432, " match literally. An empty start
    // matches the first figure anywhere in the tooltip.
    const QRegularExpression figure(QRegularExpression::escape(start) +
                                    QStringLiteral("A4 = ([0-9]+\\.[0-9]+) ± "));
    const QRegularExpressionMatch match = figure.match(tip);
    // Within 0.05 Hz: 432.04 passes for 432, but 432.06 does not.
    return match.hasMatch() && std::abs(match.captured(1).toDouble() - a4Hz) <= 0.05;
}

class FileDropFormats : public FileDrop, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FileDropFormats, ShowsTheFilesBadgeAndTuning)
{
    const FormatCase c = GetParam();
    const fs::path file = writePluckedChord(folder, c.name, c.a4);
    ASSERT_TRUE(dropFiles({file}));
    // Start is disabled while the check runs and enabled again once it ends.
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
                             // gtest allows only letters, digits and underscores in parameter
                             // names, so "a432.wav" becomes "a432_wav".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(FileDrop, AFolderListsEveryFileAndABadOneDoesNotStopTheOthers)
{
    const fs::path music = folder / "music";
    fs::create_directory(music);
    TempFolder scratch;
    // Audio files are written in the scratch folder and renamed into music. An a4 of 0 marks the
    // one written as plain text instead.
    for (const auto &[name, a4] : {std::pair{"1 low.wav", 440.0}, {"2 bad.flac", 0.0},
                                   {"3 high.flac", 432.0}}) {
        if (a4 == 0.0)
            std::ofstream(music / name) << "not audio at all";
        else
            fs::rename(writePluckedChord(scratch, name, a4), music / name);
    }
    // A FIFO and a dangling symlink add an unreadable entry and a missing entry, giving five files
    // listed but only two analysed.
    ASSERT_EQ(::mkfifo((music / "4 pipe.flac").c_str(), 0600), 0);
    fs::create_symlink(music / "gone.wav", music / "5 link.wav");
    ASSERT_TRUE(dropFiles({music}));
    ASSERT_TRUE(waitForCheck());

    // "3 high.flac" is last in the list and is at 432 Hz, so the 432 badge shows.
    EXPECT_TRUE(live.shows("Img432")); // the last analysed file's badge
    const QString tip = badgeToolTip();
    // The count first, then the file the badge is for.
    EXPECT_TRUE(tip.startsWith(QLatin1String("5 files: 1 at 432 Hz, 1 No432, 0 without a steady "
                                             "pitch, 3 not analysed\n\n3 high.flac\n")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QLatin1String("\n4 pipe.flac: unreadable: skipped")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QLatin1String("\n5 link.wav: missing: skipped"))) << tip.toStdString();
    EXPECT_TRUE(tellsA4(tip, QStringLiteral("1 low.wav: No432, "), 440.0)) << tip.toStdString();
    // The bad file is only checked for not claiming a verdict, whatever its reason text says.
    const qsizetype bad = tip.indexOf(QLatin1String("\n2 bad.flac: "));
    ASSERT_GE(bad, 0) << tip.toStdString();
    EXPECT_FALSE(tip.mid(bad).startsWith(QLatin1String("\n2 bad.flac: No432")));
    EXPECT_FALSE(tip.mid(bad).startsWith(QLatin1String("\n2 bad.flac: 432")));
    EXPECT_TRUE(tellsA4(tip, QStringLiteral("3 high.flac: 432, "), 432.0)) << tip.toStdString();
}

TEST_F(FileDrop, RemoteAddressesAreRefused)
{
    const fs::path file = writePluckedChord(folder, "a432.wav", 432.0);
    // An https address and a file address on another host are both refused at the drop, and no
    // check starts.
    for (const QUrl &url : {QUrl(QStringLiteral("https://example.org/song.flac")),
                            fileAddress("otherhost", file)}) {
        EXPECT_FALSE(drop({url})) << url.toString().toStdString();
        EXPECT_FALSE(live.window.fileCheck().running());
    }
}

// Names are bytes: a Latin-1 name arrives as "caf%E9.wav". An address with
// this computer as its host names a local file as well.
TEST_F(FileDrop, FileAddressesOfThisComputerAreReadAsItsFiles)
{
    // The name holds byte 0xE9, which is not valid UTF-8 here, so the window must read the address
    // as raw bytes.
    const fs::path latin1 = writePluckedChord(folder, "caf\xe9.wav", 432.0);
    const fs::path plain = writePluckedChord(folder, "a432.wav", 432.0);
    // An empty host, localhost and this machine's host name all have to count as local.
    for (const QUrl &url : {fileAddress("", latin1), fileAddress("localhost", plain),
                            fileAddress(QSysInfo::machineHostName().toUtf8(), plain)}) {
        ASSERT_TRUE(drop({url})) << url.toString().toStdString();
        ASSERT_TRUE(waitForCheck());
        EXPECT_TRUE(live.shows("Img432")) << url.toString().toStdString() << "\n"
                                          << badgeToolTip().toStdString() << hint().toStdString();
    }
}

// A file manager deletes what it was told was moved.
TEST_F(FileDrop, ADropIsOnlyEverTakenAsACopy)
{
    const fs::path file = writePluckedChord(folder, "a432.wav", 432.0);
    const QList<QUrl> urls = {QUrl::fromLocalFile(QString::fromStdString(file.string()))};
    // Offering only a move is refused outright, so no check starts.
    EXPECT_EQ(dropAs(urls, Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_FALSE(live.window.fileCheck().running());

    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter({50, 50}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::ShiftModifier);
    // This enter event is built only to confirm that Shift, with copy and move offered, proposes a
    // move. The window must turn that move into a copy.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction) << "the source proposes a move";
    Qt::DropAction moving = Qt::IgnoreAction;
    EXPECT_EQ(dropAs(urls, Qt::CopyAction | Qt::MoveAction, &moving), Qt::CopyAction);
    EXPECT_EQ(moving, Qt::CopyAction);
    ASSERT_TRUE(waitForCheck());
    EXPECT_TRUE(fs::exists(file));
}

// With no badge to carry them, the reasons stay in a note's tooltip until
// the window moves on.
TEST_F(FileDrop, WhyNoFileCouldBeAnalysedStaysInReach)
{
    // Neither file can be analysed: one does not exist, and the other is text with a .flac name.
    std::ofstream(folder / "bad.flac") << "not audio at all";
    ASSERT_TRUE(dropFiles({folder / "missing.wav", folder / "bad.flac"}));
    ASSERT_TRUE(waitForCheck());
    EXPECT_FALSE(live.shows("Img432"));
    EXPECT_FALSE(live.shows("Img432No"));
    auto *label4 = control<QLabel>(live.window, "Label4");
    EXPECT_TRUE(live.shows("Label4"));
    EXPECT_EQ(hint(), QLatin1String("No file could be analysed"));
    const std::string tip = label4->toolTip().toStdString();
    EXPECT_NE(tip.find("missing.wav: missing"), std::string::npos) << tip;
    EXPECT_NE(tip.find("bad.flac: corrupt stream"), std::string::npos) << tip;

    // Starting a measurement moves the window on, which hides Label4 and clears its tooltip.
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    ASSERT_TRUE(live.window.timer1()->isEnabled());
    EXPECT_FALSE(live.shows("Label4")) << "the device's hint, hidden, is back";
    EXPECT_TRUE(label4->toolTip().isEmpty());
}

TEST_F(FileDrop, ChoosingAnotherDeviceHidesTheResult)
{
    ASSERT_TRUE(dropFiles({writePluckedChord(folder, "a432.wav", 432.0)}));
    ASSERT_TRUE(waitForCheck());
    ASSERT_TRUE(live.shows("Img432"));
    QComboBox *devices = live.window.comboDevice();
    ASSERT_EQ(devices->count(), 2);
    // With two devices, 1 minus the current index picks the other: 0 becomes 1 and 1 becomes 0.
    const int other = 1 - devices->currentIndex();
    devices->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the signal
    // is emitted by hand.
    emit devices->activated(other); // the user's pick

    EXPECT_FALSE(live.shows("Img432"));
    EXPECT_FALSE(live.shows("Img432No"));
    EXPECT_FALSE(live.shows("LblNo"));
    EXPECT_TRUE(control<QWidget>(live.window, "Img432")->toolTip().isEmpty());
    EXPECT_FALSE(live.shows("Label4")) << "the new device is open";
}

TEST_F(FileDrop, ADropDuringALiveMeasurementIsRefusedWithANote)
{
    const fs::path file = writePluckedChord(folder, "a432.wav", 432.0);
    QTest::mouseClick(control<QPushButton>(live.window, "CmdStart"), Qt::LeftButton);
    ASSERT_TRUE(live.window.timer1()->isEnabled());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    // A plain copy with no modifier is refused at enter too, so the refusal does not depend on the
    // action offered.
    QDragEnterEvent enter({50, 50}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&live.window, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "refused while the drag hovers";
    EXPECT_FALSE(dropFiles({file})) << "refused, so the source does nothing";
    EXPECT_FALSE(live.window.fileCheck().running());
    EXPECT_TRUE(live.shows("Label4"));
    EXPECT_EQ(hint(), QLatin1String("Stop the measurement to check files"));
    EXPECT_TRUE(live.window.timer1()->isEnabled()); // the measurement goes on
}

// While files are checked, another drop and File > Open's files are refused
// alike, with the same note; Start waits, disabled.
TEST_F(FileDrop, WhileFilesAreCheckedOtherWorkIsRefusedWithOneNote)
{
    const fs::path file = writePluckedChord(folder, "a432.wav", 432.0);
    ASSERT_TRUE(dropFiles({file}));
    ASSERT_TRUE(live.window.fileCheck().running()); // until the event loop polls it
    const QString note = QStringLiteral("Still checking files: Esc cancels");

    EXPECT_FALSE(dropFiles({file}));
    EXPECT_EQ(hint(), note);
    // Label4 is cleared between the two refusals, so the second note must be set afresh by
    // checkFiles.
    live.window.label4()->clear();
    EXPECT_FALSE(live.window.checkFiles({file}));
    EXPECT_EQ(hint(), note);
    EXPECT_FALSE(control<QPushButton>(live.window, "CmdStart")->isEnabled());
    EXPECT_TRUE(live.window.fileCheck().running());
}

TEST_F(FileDrop, EscCancelsTheCheckWithoutAVerdict)
{
    const fs::path file = writePluckedChord(folder, "a432.wav", 432.0);
    ASSERT_TRUE(dropFiles({file}));
    ASSERT_TRUE(live.window.fileCheck().running());
    // Esc is sent while the check still runs, before the event loop can finish it.
    QTest::keyClick(&live.window, Qt::Key_Escape);

    // The check stops at once without any badge, and Start is enabled again.
    EXPECT_FALSE(live.window.fileCheck().running());
    EXPECT_FALSE(live.shows("Img432"));
    EXPECT_FALSE(live.shows("Img432No"));
    EXPECT_TRUE(control<QPushButton>(live.window, "CmdStart")->isEnabled());
    EXPECT_EQ(hint(), QLatin1String("File check cancelled"));
}

} // namespace
} // namespace selvane::test

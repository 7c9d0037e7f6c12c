// The window as a tool for files, started over the real engine: files
// opened from the menu and the command line, retuning, the history of every
// result and saved reports, on audio made by the tests.
#include "LiveWindow.h"

#include "DialogAnswerer.h"
#include "HistoryModel.h"
#include "HistoryWindow.h"
#include "ModalAnswerer.h"
#include "RetuneDialog.h"

#include "ChildProcess.h"
#include "FileAnalysis.h"
#include "ProgramRun.h"
#include "PulseServer.h"
#include "TestAudio.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace selvane::test {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PulseServer;
using namespace selvane::testaudio;

// Reads the whole file as raw bytes, so a report can be compared byte for byte with a program's
// output. If the file cannot be opened, nothing is inserted and the result is empty. The wait at
// 436 relies on this while the history does not exist yet.
std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The history of this test only, in a data folder of its own.
class DataFolder {
public:
    // Keeps the caller's XDG_DATA_HOME, or notes that it was unset, and then points the variable
    // at a fresh temporary folder. folder_ is declared first, so it already exists when its path
    // is set here.
    DataFolder()
    {
        const char *old = std::getenv("XDG_DATA_HOME");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    }
    // Puts the environment back the way the constructor found it. It unsets the variable when
    // there was none, so a later test does not see a data folder that has already been removed.
    ~DataFolder()
    {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // The history file below the temporary data folder. The tests read it, write it, damage it or
    // replace it with a FIFO to see what the window does.
    fs::path history() const { return folder_ / "selvane" / "history.jsonl"; }

private:
    TempFolder folder_;
    std::optional<std::string> saved_;
};

// Types `path` into the name field of the file dialog that opens and
// accepts it, as a user would.
auto choosing(const fs::path &path)
{
    // The lambda takes its own copy of the path, because the answer runs after choosing() has
    // returned, when the dialog opens.
    return [path](QFileDialog *dialog) {
        control<QLineEdit>(*dialog, "fileNameEdit")->setText(QString::fromStdString(path.string()));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own checks the choice
    };
}

class WindowFiles : public ::testing::Test {
protected:
    // Starts the live window over the test's server, using the source named "sine". It then waits
    // until the detector has a record channel, because a measurement started before that has
    // nothing to read.
    void SetUp() override
    {
        ASSERT_TRUE(live.startOver(server, "sine"));
        // The device opens beside the window; a measurement needs its channel.
        ASSERT_TRUE(waitFor([&] { return live.window.detectorState().recordChannel != 0; }));
    }

    // True once neither the file check nor the retune is running. Files are decoded and analysed,
    // so the wait is allowed up to 60 s instead of the default 20 s.
    bool waitForFileWork()
    {
        return waitFor([&] {
            return !live.window.fileCheck().running() && !live.window.retuneCheck().running();
        }, 60000);
    }

    // The answerer is armed before the menu item fires, so it catches the dialog that the item
    // opens. answered() == 1 requires that exactly one file dialog appeared.
    bool openFile(const fs::path &file)
    {
        DialogAnswerer<QFileDialog> answerer(choosing(file));
        live.window.menuItem("MnuOpen")->trigger();
        return answerer.answered() == 1 && waitForFileWork();
    }

    // Reads the tooltip from whichever badge is visible: Img432 when it shows, otherwise Img432No.
    QString badgeToolTip()
    {
        return control<QWidget>(live.window, live.shows("Img432") ? "Img432" : "Img432No")
            ->toolTip();
    }

    // Loads the history straight from disk, independent of what the window displays.
    std::vector<HistoryEntry> history() { return HistoryFile(data.history()).load().entries; }

    TempFolder folder;
    DataFolder data; // before the window, which finds its history at construction
    // One 440 Hz sine source named "sine". It is declared before live, so the server exists before
    // the window starts over it and is destroyed after the window.
    PulseServer server{{sineSource("sine", 440)}};
    LiveWindow live;
};

TEST_F(WindowFiles, OpenChecksTheChosenFileAndTheHistoryKeepsIt)
{
    // A chord tuned to A4 = 432 Hz. The history entry must therefore carry the 432 verdict and an
    // A4 within 0.1 Hz of 432. The analysed seconds may differ from 3.0 by up to 0.5.
    const fs::path file = writePluckedChord(folder, "a432.flac", 432.0);
    ASSERT_TRUE(openFile(file));
    EXPECT_TRUE(live.shows("Img432"));
    // The tooltip's first line is the bare file name, which tells the shown result apart by file.
    EXPECT_TRUE(badgeToolTip().startsWith(QLatin1String("a432.flac\n"))) << badgeToolTip().toStdString();

    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, HistorySource::File);
    EXPECT_EQ(entries[0].source, file.string());
    EXPECT_TRUE(entries[0].result.verdict432);
    EXPECT_NEAR(entries[0].result.tuning.a4Hz, 432.0, 0.1);
    EXPECT_NEAR(entries[0].result.secondsAnalysed, 3.0, 0.5);
}

TEST_F(WindowFiles, ALiveMeasurementIsKeptUnderTheDevicesName)
{
    // A live measurement is written to the history like a file, but its source is the device name
    // shown in comboDevice, not a path.
    ASSERT_TRUE(live.measure("1"));
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, HistorySource::Measurement);
    EXPECT_EQ(QString::fromStdString(entries[0].source),
              control<QComboBox>(live.window, "comboDevice")->currentText());
    EXPECT_FALSE(entries[0].result.verdict432); // the 440 Hz sine
    EXPECT_NEAR(entries[0].result.reference, 441.4011, 1e-4);
    EXPECT_GT(entries[0].result.transforms, 0);
    // The analysed time is a whole number of 32768-sample transforms at 44100 Hz. For example, 10
    // transforms give 327680 / 44100 ≈ 7.4304 s. The 1e-9 tolerance only absorbs rounding.
    EXPECT_NEAR(entries[0].result.secondsAnalysed, entries[0].result.transforms * 32768 / 44100.0,
                1e-9);
}

// One report format. fileName gives the saved report its extension, and option is the matching
// command-line flag of the analyser.
struct ReportCase {
    const char *fileName;
    const char *option; // selvane-analyze's for the same format
};

class SavedReports : public WindowFiles, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(SavedReports, HoldWhatSelvaneAnalyzeWrites)
{
    // Builds a folder with one tuned file and one file that cannot be decoded. The chord is
    // written into the test folder and then moved into music.
    const fs::path music = folder / "music";
    fs::create_directory(music);
    writePluckedChord(folder, "1 tuned.flac", 432.0);
    fs::rename(folder / "1 tuned.flac", music / "1 tuned.flac");
    // Text saved under an .mp3 name. It fails to decode, which is why the analyser is expected to
    // exit with status 1 below.
    std::ofstream(music / "2 broken.mp3") << "not audio";
    {
        // Each answerer lives in its own block, so the opener is gone before the saver is armed
        // and cannot answer the save dialog.
        DialogAnswerer<QFileDialog> opener(choosing(music));
        live.window.menuItem("MnuOpenFolder")->trigger();
        ASSERT_TRUE(waitForFileWork());
    }
    ASSERT_TRUE(live.window.menuItem("MnuSaveReport")->isEnabled());

    const fs::path report = folder / GetParam().fileName;
    {
        DialogAnswerer<QFileDialog> saver(choosing(report));
        live.window.menuItem("MnuSaveReport")->trigger();
        ASSERT_EQ(saver.answered(), 1);
    }
    // Runs the analyser on the same folder. Its standard output must match the saved report
    // exactly, so the window and the analyser write the same format.
    const auto analyze = runProgram({SELVANE_ANALYZE, GetParam().option, music.string()});
    ASSERT_EQ(analyze.status, 1) << analyze.err; // the broken file
    EXPECT_EQ(contents(report), analyze.out);
}

// The name generator drops the two leading dashes of the option, so "--csv" gives the suffix "csv"
// and "--json" gives "json".
INSTANTIATE_TEST_SUITE_P(Formats, SavedReports,
                         ::testing::Values(ReportCase{"report.csv", "--csv"},
                                           ReportCase{"report.jsonl", "--json"}),
                         [](const auto &info) { return std::string(info.param.option + 2); });

TEST_F(WindowFiles, ADamagedHistoryIsSetAsideWithAMessage)
{
    fs::create_directories(data.history().parent_path());
    // One readable history line, followed by a line that begins with a control byte and cannot be
    // read as an entry.
    const std::string kept = historyLine({"2026-05-01T12:00:00Z", HistorySource::File,
                                          "/music/kept.flac", {}}) + "\n";
    const std::string damaged = "\x01 not an entry\n";
    std::ofstream(data.history(), std::ios::binary) << kept << damaged;

    // Armed before the History item fires, so the warning about the damaged file is answered with
    // Ok instead of blocking the test.
    ModalAnswerer answerer(QMessageBox::Ok);
    live.window.menuItem("MnuHistory")->trigger();
    ASSERT_TRUE(waitFor([&] { return !answerer.boxes().empty(); }));
    const std::string &text = answerer.boxes()[0].text;
    EXPECT_NE(text.find("set aside"), std::string::npos) << text;
    EXPECT_EQ(answerer.boxes()[0].icon, QMessageBox::Warning);

    fs::path aside;
    // The set-aside file has a suffix the test does not know, so it is found by its name prefix.
    // If more than one matches, the last one iterated wins.
    for (const auto &entry : fs::directory_iterator(data.history().parent_path()))
        if (entry.path().filename().string().starts_with("history.jsonl.damaged-"))
            aside = entry.path();
    ASSERT_FALSE(aside.empty());
    // The file is split. Only the unreadable line moves aside, and the good line stays in the
    // history, which then shows one row.
    EXPECT_EQ(contents(aside), damaged) << "only what does not read goes aside";
    EXPECT_EQ(contents(data.history()), kept);
    EXPECT_NE(text.find(aside.string()), std::string::npos) << text;

    auto *window = live.window.findChild<HistoryWindow *>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->table()->model()->rowCount(), 1);
}

TEST_F(WindowFiles, HistoryShowsNewestFirstSortsAndSearches)
{
    std::vector<HistoryEntry> entries;
    const struct { const char *time, *source; double a4; } rows[] = {
        {"2026-05-01T10:00:00Z", "/music/Old Song.flac", 440.0},
        {"2026-05-03T10:00:00Z", "/music/New Song.flac", 432.0},
        {"2026-05-02T10:00:00Z", "Monitor of Speakers", 436.0}};
    // Three entries written out of time order. Sources that do not start with '/' are marked as
    // measurements.
    for (const auto &row : rows) {
        HistoryEntry entry{row.time, HistorySource::File, row.source, {}};
        if (row.source[0] != '/')
            entry.kind = HistorySource::Measurement;
        entry.result.tuning.reliable = true;
        entry.result.tuning.a4Hz = row.a4;
        // Cents from 440 Hz. For 432 this gives 1200·log2(432/440) ≈ −31.77, and for 436 about
        // −15.81.
        entry.result.tuning.cents = 1200 * std::log2(row.a4 / 440);
        entry.result.tuning.confidence = 0.9;
        entries.push_back(entry);
    }
    // append() returns a falsy value on success, as this ASSERT_FALSE relies on.
    ASSERT_FALSE(HistoryFile(data.history()).append(entries));

    live.window.menuItem("MnuHistory")->trigger();
    auto *window = live.window.findChild<HistoryWindow *>();
    ASSERT_NE(window, nullptr);
    QAbstractItemModel *table = window->table()->model();
    auto cell = [&](int row, int column) { return table->index(row, column).data().toString(); };
    // Rows are newest first by time (05-03, 05-02, 05-01), whatever order they were written in.
    // Column 1 holds the file name without its folder, and column 3 holds A4 with two decimals.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), "New Song.flac");
    EXPECT_EQ(cell(1, 1), "Monitor of Speakers");
    EXPECT_EQ(cell(2, 1), "Old Song.flac");
    EXPECT_EQ(cell(0, 3), "432.00");

    // Sorting A4 from high to low puts the 440 Hz Old Song on top.
    window->table()->sortByColumn(3, Qt::DescendingOrder); // A4
    EXPECT_EQ(cell(0, 1), "Old Song.flac");

    // "song" matches both files regardless of case, but not the device. "/music/new" matches only
    // through the full path, so the search covers more than the shown name.
    window->search()->setText(QStringLiteral("song"));
    EXPECT_EQ(table->rowCount(), 2);
    window->search()->setText(QStringLiteral("/music/new"));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "New Song.flac");

    // A new result shows while the window is open.
    window->search()->clear();
    // With the search cleared, the new measurement's row appears in the open window without
    // reopening it.
    ASSERT_TRUE(live.measure("1"));
    EXPECT_EQ(table->rowCount(), 4);
}

// The History window at its default size: every column whole, two files of
// one name told apart by their tooltips, typing that lands in the search,
// and entries removed (after a question) while another window appends.
TEST_F(WindowFiles, HistoryShowsEveryColumnTakesTypingAndRemovesEntries)
{
    std::vector<HistoryEntry> entries;
    // Forty entries at seconds 00 to 39. The zero-padded seconds keep text order the same as time
    // order. Odd n go under /a and even n under /b, so every row shows "sad.ogg".
    for (int n = 0; n < 40; ++n) {
        char time[32];
        std::snprintf(time, sizeof time, "2026-05-01T10:00:%02dZ", n);
        entries.push_back({time, HistorySource::File,
                           std::string("/music/") + (n % 2 ? "a" : "b") + "/sad.ogg", {}});
    }
    ASSERT_FALSE(HistoryFile(data.history()).append(entries));
    live.window.menuItem("MnuHistory")->trigger();
    auto *window = live.window.findChild<HistoryWindow *>();
    ASSERT_NE(window, nullptr);
    QTableView *table = window->table();
    QAbstractItemModel *rows = table->model();
    // Lets the layout settle before column widths and the scroll bar are measured.
    QApplication::processEvents();

    QHeaderView *header = table->horizontalHeader();
    // Seconds serves as the index of the last column, so the loop checks every column from 0 up to
    // it.
    const int last = HistoryModel::Seconds;
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "the columns are wider than the table";
    for (int column = 0; column <= last; ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << rows->headerData(column, Qt::Horizontal).toString().toStdString() << " is cut";
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
              table->viewport()->width());

    std::set<QString> tips;
    for (int row = 0; row < rows->rowCount(); ++row) {
        EXPECT_EQ(rows->index(row, HistoryModel::Source).data().toString(), "sad.ogg");
        tips.insert(rows->index(row, HistoryModel::Source).data(Qt::ToolTipRole).toString());
    }
    EXPECT_EQ(tips, (std::set<QString>{"/music/a/sad.ogg", "/music/b/sad.ogg"}));

    table->setFocus();
    // Typing into the focused table ends up in the search field. "a/sad" matches the 20 odd
    // entries, whose paths run through /a.
    QTest::keyClicks(table, "a/sad");
    EXPECT_EQ(window->search()->text(), "a/sad");
    EXPECT_EQ(rows->rowCount(), 20);
    window->search()->clear();

    // The two newest, as the table sorts them.
    table->selectRow(0);
    // Rows 0 and 1 are the entries at seconds 39 and 38. The file then gets a newer entry that the
    // window has not read yet.
    table->selectionModel()->select(rows->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    HistoryEntry other{"2026-05-02T10:00:00Z", HistorySource::Measurement, "Another window", {}};
    ASSERT_FALSE(HistoryFile(data.history()).append({other}));
    {
        ModalAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(table, Qt::Key_Delete);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, "Remove the 2 selected entries from the history?");
    }
    std::vector<std::string> times;
    for (const HistoryEntry &entry : history())
        times.push_back(entry.time);
    // 40 + 1 − 2 = 39 entries remain in file order: seconds 00 to 37, then the entry appended from
    // outside. That is why times[37] is second 37 and the last entry is the outside one.
    ASSERT_EQ(times.size(), 39u);
    EXPECT_EQ(times.back(), "2026-05-02T10:00:00Z") << "what another window appended stays";
    EXPECT_EQ(times[37], "2026-05-01T10:00:37Z") << "the newest two are gone";
    EXPECT_EQ(rows->rowCount(), 39) << "the window shows the file as it is now";

    {
        // Answering No must still ask exactly once and then change nothing.
        ModalAnswerer answerer(QMessageBox::No);
        table->selectRow(0);
        control<QPushButton>(*window, "historyRemove")->click();
        EXPECT_EQ(answerer.boxes().size(), 1u);
    }
    EXPECT_EQ(history().size(), 39u) << "No keeps them";
}

// A history that cannot be written (here a FIFO, which must never block the
// window) is said where the hint shows, with the reason in its tooltip.
TEST_F(WindowFiles, AHistoryThatCannotBeSavedIsSaidWhereTheHintShows)
{
    fs::create_directories(data.history().parent_path());
    // A FIFO in place of the history file. Opening and writing it must fail with a message instead
    // of blocking the window.
    ASSERT_EQ(::mkfifo(data.history().c_str(), 0600), 0);
    ASSERT_TRUE(openFile(writePluckedChord(folder, "a432.flac", 432.0)));
    auto *hint = control<QLabel>(live.window, "Label4");
    EXPECT_TRUE(live.shows("Label4"));
    EXPECT_EQ(hint->text(), "The history could not be saved");
    // The hint's tooltip names the history path and gives the reason it could not be saved.
    EXPECT_NE(hint->toolTip().toStdString().find(data.history().string() + " is not a regular file"),
              std::string::npos)
        << hint->toolTip().toStdString();
}

// One retune method. name becomes the test suffix, and method is the object name of the dialog's
// radio button.
struct RetuneCase {
    const char *name;
    const char *method; // the dialog's radio button
};

class WindowRetune : public WindowFiles, public ::testing::WithParamInterface<RetuneCase> {};

TEST_P(WindowRetune, Brings438To432WithoutOverwriting)
{
    // 438.5 Hz input. Its bytes are kept so the test can check at the end that retuning never
    // changed the input.
    const fs::path input = writePluckedChord(folder, "a438.flac", 438.5);
    const std::string original = contents(input);
    ASSERT_TRUE(openFile(input));
    const fs::path out = folder / "out";
    fs::create_directory(out);

    // Answers the retune dialog with the chosen method and the output folder. It is true only when
    // exactly one dialog was answered and the work then finished.
    auto retune = [&] {
        DialogAnswerer<RetuneDialog> answerer([&](RetuneDialog *dialog) {
            control<QRadioButton>(*dialog, GetParam().method)->setChecked(true);
            control<QLineEdit>(*dialog, "retuneFolder")->setText(QString::fromStdString(out.string()));
            control<QRadioButton>(*dialog, "retuneInFolder")->setChecked(true);
            dialog->accept();
        });
        live.window.menuItem("MnuRetune")->trigger();
        return answerer.answered() == 1 && waitForFileWork();
    };
    const fs::path output = out / "a438.flac"; // in a folder of its own, the name is kept
    {
        ModalAnswerer summary(QMessageBox::Ok);
        ASSERT_TRUE(retune());
        ASSERT_TRUE(waitFor([&] { return !summary.boxes().empty(); }));
        ASSERT_EQ(summary.boxes().size(), 1u);
        EXPECT_EQ(summary.boxes()[0].icon, QMessageBox::Information);
        EXPECT_EQ(summary.boxes()[0].text,
                  "Retuned 1 of 1 file:\n" + input.string() + " → " + output.string());
    }
    ASSERT_TRUE(fs::exists(output));
    EXPECT_TRUE(live.shows("Img432")); // the retuned file's measurement, not the input's
    EXPECT_TRUE(badgeToolTip().contains(QLatin1String("A4 = 432.0"))) << badgeToolTip().toStdString();

    SpectrumTransform transform;
    // Measures the output independently of the window. Its cents must be within one cent of
    // 1200·log2(432/440) ≈ −31.77.
    const auto outcome = analysis::analyseFile(output, {}, transform);
    ASSERT_TRUE(std::holds_alternative<analysis::Analysis>(outcome));
    const TuningEstimate tuning = std::get<analysis::Analysis>(outcome).tuning;
    ASSERT_TRUE(tuning.reliable);
    EXPECT_NEAR(tuning.cents, 1200 * std::log2(432.0 / 440.0), 1.0);
    EXPECT_EQ(contents(input), original);

    // The input again into the same folder: refused, and the first output stays.
    const std::string written = contents(output);
    ASSERT_TRUE(openFile(input));
    ModalAnswerer answerer(QMessageBox::Ok);
    ASSERT_TRUE(live.window.menuItem("MnuRetune")->isEnabled());
    ASSERT_TRUE(retune());
    ASSERT_TRUE(waitFor([&] { return !answerer.boxes().empty(); }));
    EXPECT_NE(answerer.boxes()[0].text.find("a438.flac: exists: " + output.string() +
                                            " is there already and was kept"),
              std::string::npos)
        << answerer.boxes()[0].text;
    EXPECT_EQ(contents(output), written);
    // The output folder still holds exactly one entry, so nothing was written beside the existing
    // output.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Methods, WindowRetune,
                         ::testing::Values(RetuneCase{"KeepTempo", "retuneKeepTempo"},
                                           RetuneCase{"Resample", "retuneResample"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The program itself, as a file manager starts it: `selvane FILE` checks
// the file once the window is up, and the history tells its verdict.
TEST(WindowProgram, ChecksTheFilesItIsGiven)
{
    TempFolder folder;
    // Set before the program is spawned. The program must write its history under this folder for
    // the wait below to end.
    DataFolder data;
    PulseServer server{{sineSource("sine", 440)}};
    ASSERT_TRUE(server.running()) << server.error();
    const fs::path file = writePluckedChord(folder, "given.flac", 432.0);
    // Starts the real program with the offscreen platform and the file as its only argument. Its
    // output goes to folder/log for the failure message.
    const pid_t pid = selvane::testing::spawnProcess({SELVANE_PROGRAM, "-platform", "offscreen",
                                                      file.string()},
                                                     {}, folder / "log");
    ASSERT_GT(pid, 0);
    const bool checked = waitFor([&] {
        return contents(data.history()).find(file.string()) != std::string::npos;
    }, 30000);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(selvane::testing::waitForExit(pid, std::chrono::seconds(10)));
    // Asserted only after the kill and the wait, so a failed check does not return early and leave
    // the program running. The log is printed to show why it failed.
    ASSERT_TRUE(checked) << contents(folder / "log");
    const auto entries = HistoryFile(data.history()).load().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].result.verdict432);
}

TEST(WindowProgram, AnUnknownOptionIsAUsageError)
{
    // An unknown option must end with exit status 2 and exactly these two lines on standard error.
    const auto run = runProgram({SELVANE_PROGRAM, "-V"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "selvane: unknown option '-V'\nTry 'selvane --help' for more information.\n");
}

} // namespace
} // namespace selvane::test

// Retuning from the window in its own words, over the real engine and the
// real retuning: the target tuning, a tuning assumed for files without a
// steady pitch, silence told apart, files removed from the list, and the
// summary of what was written where.
#include "LiveWindow.h"

#include "DialogAnswerer.h"
#include "ModalAnswerer.h"
#include "RetuneDialog.h"

#include "FileAnalysis.h"
#include "MusicSignals.h"
#include "ProgramRun.h"
#include "PulseServer.h"
#include "TestAudio.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace selvane::test {
namespace {

namespace fs = std::filesystem;
using selvane::testing::PulseServer;
using namespace selvane::testaudio;

std::optional<TuningEstimate> measured(const fs::path &file)
{
    SpectrumTransform transform;
    const auto outcome = analysis::analyseFile(file, {}, transform);
    if (const auto *result = std::get_if<analysis::Analysis>(&outcome))
        return result->tuning;
    return std::nullopt;
}

class WindowRetuneWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(live.start());
        writeWav(noise, selvane::testing::whiteNoise(3.0), 44100, 1);
        writeWav(silence, std::vector<int16_t>(3 * 44100, 0), 44100, 1);
    }

    // Retunes `files` beside themselves with the dialog set by `choose`;
    // the summary box that ends it.
    std::optional<ModalAnswerer::Box> retune(const std::vector<fs::path> &files,
                                             const std::function<void(RetuneDialog *)> &choose)
    {
        ModalAnswerer summary(QMessageBox::Ok);
        {
            DialogAnswerer<RetuneDialog> answerer([&](RetuneDialog *dialog) {
                choose(dialog);
                dialog->accept();
            });
            lastCheck(files);
            live.window.menuItem("MnuRetune")->trigger();
            if (answerer.answered() != 1)
                return std::nullopt;
        }
        if (!waitFor([&] { return !live.window.retuneCheck().running(); }, 60000) ||
            !waitFor([&] { return !summary.boxes().empty(); }) ||
            !waitFor([&] { return !live.window.fileCheck().running(); }, 30000))
            return std::nullopt;
        return summary.boxes()[0];
    }

    // The files the dialog offers: those of the last check.
    void lastCheck(const std::vector<fs::path> &files)
    {
        ASSERT_TRUE(live.window.checkFiles(files));
        ASSERT_TRUE(waitFor([&] { return !live.window.fileCheck().running(); }, 30000));
    }

    TempFolder folder;
    const fs::path noise = folder / "noise.wav";
    const fs::path silence = folder / "silence.wav";
    PulseServer server{{sineSource("sine", 440)}};
    LiveWindow live;
};

TEST_F(WindowRetuneWords, SilenceAndNoSteadyPitchAreToldApartInTheWindowsWords)
{
    const auto box = retune({noise, silence}, [](RetuneDialog *) {});
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ(box->text, "No file was retuned:\n" + noise.string() +
                             ": no steady pitch to measure its tuning by; give a tuning to assume "
                             "for such files to retune it\n" +
                             silence.string() + ": silent, nothing to retune");
    EXPECT_EQ(box->text.find("--"), std::string::npos); // no command-line options
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// The target and the assumed tuning, as selvane-retune's --to and --from
// (for the files without a steady pitch only): a 440 Hz piece to 435 Hz
// from its measured tuning, the noise from the tuning assumed for it.
TEST_F(WindowRetuneWords, RetunesToTheTargetAndFromTheAssumedTuning)
{
    const fs::path piece = writePluckedChord(folder, "piece.flac", 440.0);
    const auto box = retune({piece, noise, silence}, [](RetuneDialog *dialog) {
        control<QDoubleSpinBox>(*dialog, "retuneTarget")->setValue(435.0);
        control<QRadioButton>(*dialog, "retuneAssumeUnsteady")->setChecked(true);
        control<QDoubleSpinBox>(*dialog, "retuneAssumed")->setValue(446.0);
        EXPECT_EQ(dialog->windowTitle(), "Retune to 435 Hz");
    });
    ASSERT_TRUE(box);
    const fs::path pieceOut = folder / "piece.435.flac";
    const fs::path noiseOut = folder / "noise.435.wav";
    EXPECT_EQ(box->text, "Retuned 2 of 3 files:\n" + piece.string() + " → " + pieceOut.string() +
                             "\n" + noise.string() + " → " + noiseOut.string() +
                             " (from an assumed 446 Hz)\n\nNot retuned:\n" + silence.string() +
                             ": silent, nothing to retune");
    EXPECT_EQ(box->icon, QMessageBox::Warning); // the silent file
    ASSERT_TRUE(fs::exists(noiseOut));
    EXPECT_FALSE(fs::exists(folder / "silence.435.wav"));
    const auto tuning = measured(pieceOut);
    ASSERT_TRUE(tuning && tuning->reliable);
    EXPECT_NEAR(tuning->a4Hz, 435.0, 0.3);
}

TEST_F(WindowRetuneWords, FilesRemovedFromTheListAreNotRetuned)
{
    const fs::path kept = writePluckedChord(folder, "kept.flac", 438.0);
    const fs::path removed = writePluckedChord(folder, "removed.flac", 438.0);
    const auto box = retune({removed, noise, kept}, [&](RetuneDialog *dialog) {
        auto *list = control<QListWidget>(*dialog, "retuneFiles");
        auto *remove = control<QPushButton>(*dialog, "retuneRemove");
        ASSERT_EQ(list->count(), 3);
        EXPECT_FALSE(remove->isEnabled()); // nothing chosen yet
        list->item(0)->setSelected(true);
        QTest::mouseClick(remove, Qt::LeftButton);
        // The noise took its place and is chosen: Delete goes on down the list.
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems()[0]->text().toStdString(), noise.string());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text().toStdString(), kept.string());
        EXPECT_EQ(dialog->choice().files, std::vector<fs::path>{kept});
    });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon, QMessageBox::Information);
    EXPECT_EQ(box->text, "Retuned 1 of 1 file:\n" + kept.string() + " → " +
                             (folder / "kept.432.flac").string());
    EXPECT_FALSE(fs::exists(folder / "removed.432.flac"));
}

// A video that resampling would put out of step is refused in the window's
// words, which name no command-line option, and nothing is written.
TEST_F(WindowRetuneWords, AVideoResamplingWouldPutOutOfStepIsRefused)
{
    const fs::path clip = folder / "clip.mp4";
    const auto made = runProgram({SELVANE_FFMPEG, "-v", "error", "-f", "lavfi", "-i",
                                  "testsrc=s=160x120:r=25:d=3", "-f", "lavfi", "-i",
                                  "anoisesrc=d=3:a=0.3", "-c:v", "libx264", "-preset", "ultrafast",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", clip.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto box = retune({clip}, [](RetuneDialog *dialog) {
        control<QRadioButton>(*dialog, "retuneAssumeUnsteady")->setChecked(true);
        control<QRadioButton>(*dialog, "retuneResample")->setChecked(true);
    });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "The file was not retuned:\n" + clip.string() +
                             ": video out of step: resampling changes the length, and the "
                             "picture would drift out of step with the sound; keeping the tempo "
                             "keeps it in step");
    EXPECT_FALSE(fs::exists(folder / "clip.432.mp4"));
}

} // namespace
} // namespace selvane::test

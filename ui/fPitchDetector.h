#pragma once

#include "DetectorState.h"
#include "DeviceControls.h"
#include "DeviceSelection.h"
#include "FileCheck.h"
#include "FileCheckControls.h"
#include "HistoryFile.h"
#include "LevelMeters.h"
#include "MeasurementControls.h"
#include "MeasurementCycle.h"
#include "MeterControls.h"
#include "RecordingEngine.h"
#include "RetuneCheck.h"
#include "SavedReport.h"
#include "WindowWork.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace selvane {

class FormLine;
class FormShape;
class FormTimer;
class ListenMenuItem;
class HistoryWindow;
class PictureBox;
class StretchedImage;
class TuningDetailsWindow;
struct DetailsEntry;

// The main window: a fixed client area of 8520 × 6180 twips under a menu
// bar, covered by the background picture, with the device list, Start, the
// two meters, the progress bar and the verdict badge in sight and the ten
// further controls placed beyond the client area. It owns the detector state
// and runs the measurement cycle, device selection and the meters on its
// controls; its handlers call into them.
class fPitchDetector : public QMainWindow,
                       public MeasurementControls,
                       public DeviceControls,
                       public MeterControls,
                       public FileCheckControls {
    Q_OBJECT
public:
    // `engine` gives every engine operation the window calls; it must
    // outlive the window.
    explicit fPitchDetector(RecordingEngine &engine, QWidget *parent = nullptr);

    // Start-up, before the window first shows: on top, meters laid out, the
    // program folder current, the engine file in place, devices listed and
    // the default opened, note table and measurement defaults. Returns false
    // after telling the start-up failure hook when a step fails.
    bool startUp(const std::filesystem::path &programFolder,
                 std::span<const std::byte> engineFile);

    // How start-up failures are told (the program shows them and ends), and
    // how Exit ends the process (at once, with no close handler). Tests
    // replace both.
    void setStartupFailureHook(std::function<void(const std::string &)> hook);
    void setProcessEnd(std::function<void()> end);
    short exitAnswer() const { return exitAnswer_; }

    DetectorState &detectorState() { return state_; }
    MeasurementCycle &measurementCycle() { return cycle_; }
    FileCheck &fileCheck() { return files_; }
    RetuneCheck &retuneCheck() { return retune_; }
    HistoryFile &history() { return history_; }

    // Checks audio files and folders as a drop does: at start for those the
    // command line names, and from File > Open. Tells whether the check began
    // (a note says why not).
    bool checkFiles(const std::vector<std::filesystem::path> &paths);

    // What the window is busy with, and whether `request` may begin now;
    // when it may not, a note in the hint's place says why.
    Work work() const;
    bool mayBegin(Request request);

    // The controls that start-up, device selection, the settings fields and
    // the meters work on.
    QComboBox *comboDevice() const { return comboDevice_; }
    QComboBox *comboInput() const { return comboInput_; }
    QCheckBox *checkEnableInputSwitch() const { return checkEnableInputSwitch_; }
    QLabel *label4() const { return label4_; } // Label4(4), the "Select Input" hint
    bool noteShowing() const { return noteShowing_; } // a note has the hint's place
    QLineEdit *textSec() const { return textSec_; }
    QLineEdit *textBinLevelScale() const { return textBinLevelScale_; }
    FormTimer *timerVu() const { return timerVu_; }
    FormTimer *timer1() const { return timer1_; }
    FormTimer *timerDevices() const { return timerDevices_; } // follows the sound server
    FormTimer *timerFiles() const { return timerFiles_; }
    QAction *mnuAbout() const { return mnuAbout_; }
    QAction *mnuExit() const { return mnuExit_; }
    QAction *mnuHelp() const { return mnuHelp_; }
    ListenMenuItem *listenItem() const { return listenItem_; } // File › "Listen at 432 Hz"
    QAction *menuItem(const char *name) const; // by its object name ("MnuOpen", ...)
    QAction *mnuTuningDetails() const { return mnuTuningDetails_; }
    TuningDetailsWindow *tuningDetailsWindow() const; // null when closed

    // The meters, in twips: the cover rectangle of the edgewise bar, the
    // needle, and the two picture boxes' outer and drawing-area sizes.
    FormShape *shapeVoid() const { return shapeVoid_; }
    FormLine *lineVuNeedle() const { return lineVuNeedle_; }
    PictureBox *pictureVu() const { return pictureVu_; }
    PictureBox *pictureEdgewiseVU() const { return pictureEdgewiseVU_; }

    // MeasurementControls
    void setStartEnabled(bool enabled) override;
    void setStopEnabled(bool enabled) override;
    void setMeasureTimerEnabled(bool enabled) override;
    void setMeasureTimerInterval(int milliseconds) override;
    void showProgressBar() override;
    float progressValue() const override;
    void setProgressValue(float value) override;
    float progressMaximum() const override;
    void setProgressMaximum(float maximum) override;
    void setProgressText(const std::string &text) override;
    void setFrequencyText(const std::string &text) override;
    void setBadge432Visible(bool visible) override;
    void setBadgeNo432Visible(bool visible) override;
    void setNoLabelVisible(bool visible) override;
    void setBadgeToolTip(const std::string &text) override;
    void showSelectInputHint() override;

    // DeviceControls
    void clearDevices() override;
    void addDevice(const std::string &name, int32_t deviceNumber) override;
    int deviceCount() const override;
    int selectedDevice() const override;
    void selectDevice(int position) override;
    int32_t deviceNumber(int position) const override;
    void clearInputs() override;
    void addInput(const std::string &name) override;
    int inputCount() const override;
    int selectedInput() const override;
    void selectInput(int position) override;
    void setInputListEnabled(bool enabled) override;
    bool inputSwitchChecked() const override;
    void setHintVisible(bool visible) override;
    void setHintText(const std::string &text) override;
    void setMeterTimerInterval(int milliseconds) override;
    void report(const std::string &text) override;
    void recordingLost(const std::string &message) override;

    // MeterControls
    float dialWidth() const override;
    float dialScaleWidth() const override;
    float barWidth() const override;
    float barHeight() const override;
    float coverWidth() const override;
    void setCoverLeft(float twips) override;
    void setCoverTop(float twips) override;
    void setCoverWidth(float twips) override;
    void setCoverHeight(float twips) override;
    void setNeedleX1(float twips) override;
    void setNeedleY1(float twips) override;
    void setNeedleX2(float twips) override;
    void setNeedleY2(float twips) override;

    // FileCheckControls
    void showNote(const std::string &text) override;
    void showLastingNote(const std::string &text, const std::string &details) override;
    void setPollTimerEnabled(bool enabled) override;
    void warn(const std::string &line) override;
    void filesChecked(const std::vector<analysis::InputFile> &inputs,
                      const std::vector<analysis::AnalysisOutcome> &outcomes) override;
    void measurementCompleted(const MeasurementResult &result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override; // Esc
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // One item of a menu: an entry with no name is a separator.
    struct MenuItem {
        const char *name = nullptr; // the object name
        const char *caption = nullptr; // with its mnemonic
        QKeySequence shortcut;
        void (fPitchDetector::*command)() = nullptr;
    };
    QMenu *addMenu(const char *name, const char *caption, std::initializer_list<MenuItem> items);

    void buildWindow();
    void buildMenu();
    void buildMeters(QWidget *client);
    void buildCommands(QWidget *client);
    void buildFields(QWidget *client);
    void buildLabels(QWidget *client);
    void connectUi();
    void focusFirstControl();
    void showAbout();
    void exitCommand();
    void helpCommand();
    void openCommand();
    void openFolderCommand();
    void retuneCommand();
    void saveReportCommand();
    void historyCommand();
    void retuneFinished(const RetuneSummary &summary);
    void pollFileWork();
    void recordHistory(const std::vector<HistoryEntry> &entries);
    void tellHistoryLoad(const HistoryLoad &load);
    void showHistory();
    void removeFromHistory(const std::vector<HistoryEntry> &entries);
    void saveReport(const std::vector<ReportRow> &rows);
    void queryUnload();
    void unload();
    void textSecChanged();
    void textBinLevelScaleChanged();
    QString progressToolTip() const;
    void escape();
    void showHintText(const QString &text);
    void endNote();
    void endLastingNote();
    bool takeAsCopy(QDropEvent *event);
    void hideResult();

    // The tuning details window (fPitchDetectorDetails.cpp): what it shows
    // comes from the measurement or the check of files that ended last, or
    // from the running measurement.
    enum class DetailsSource { None, Measurement, Files };
    void tuningDetailsCommand();
    void tuningDetailsChanged(DetailsSource source);
    void showTuningDetails();
    std::vector<DetailsEntry> tuningDetailsEntries() const;
    QString estimateSoFarText() const;

    RecordingEngine &engine_;
    DetectorState state_;
    MeasurementCycle cycle_;
    DeviceSelection devices_;
    LevelMeters meters_;
    FileCheck files_;
    RetuneCheck retune_;
    HistoryFile history_;
    std::vector<ReportRow> lastCheck_; // what Save report writes
    std::vector<std::filesystem::path> lastCheckedFiles_; // what Retune offers
    QPointer<HistoryWindow> historyWindow_;
    short exitAnswer_ = 0; // the latest answer to "Exit ?": 6 Yes, 7 No
    std::function<void(const std::string &)> startupFailure_;
    std::function<void()> endProcess_;
    float progressValue_ = 0.0f;    // ProgBar's value; the bar shows it rounded
    float progressMaximum_ = 0.0f;  // ProgBar's maximum; its minimum is 0
    bool shownBefore_ = false;
    QRect hintPlace_; // Label4(4) as laid out; a longer hint widens it about its centre
    QTimer noteTimer_;       // ends a note shown in the hint's place
    bool noteShowing_ = false;
    QString hintText_;       // the hint a note covers, and whether it showed
    bool hintVisible_ = false;
    DetailsSource detailsSource_ = DetailsSource::None;
    QPointer<TuningDetailsWindow> tuningDetails_;

    QAction *mnuAbout_ = nullptr;
    QAction *mnuExit_ = nullptr;
    QAction *mnuHelp_ = nullptr;
    ListenMenuItem *listenItem_ = nullptr;
    QAction *mnuSaveReport_ = nullptr;
    QAction *mnuTuningDetails_ = nullptr;

    PictureBox *pictureEdgewiseVU_ = nullptr;
    FormShape *shapeVoid_ = nullptr;
    FormTimer *timerVu_ = nullptr;
    PictureBox *pictureVu_ = nullptr;
    FormLine *lineVuNeedle_ = nullptr;
    QProgressBar *progBar_ = nullptr;
    QPushButton *cmdStop_ = nullptr;
    QLineEdit *textBinLevelScale_ = nullptr;
    PictureBox *pictureBin_ = nullptr;
    QCheckBox *checkEnableInputSwitch_ = nullptr;
    QComboBox *comboDevice_ = nullptr;
    QLineEdit *textSec_ = nullptr;
    QComboBox *comboInput_ = nullptr;
    FormTimer *timer1_ = nullptr;
    FormTimer *timerDevices_ = nullptr;
    FormTimer *timerFiles_ = nullptr; // polls a check of dropped files
    QPushButton *cmdStart_ = nullptr;
    QLabel *label4_ = nullptr;
    QLabel *lblNo_ = nullptr;
    StretchedImage *img432No_ = nullptr;
    StretchedImage *img432_ = nullptr;
    QLabel *labelTextBinLevelScale_ = nullptr;
    QLabel *labelProgress_ = nullptr;
    QLabel *labelTetxSec_ = nullptr;
    QLabel *labelFreq_ = nullptr;
};

// Tells the user why the program cannot start (on standard error and in a
// message box) and ends the process with status 1.
[[noreturn]] void reportStartupFailureAndExit(const std::string &message);

} // namespace selvane

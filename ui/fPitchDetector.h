#pragma once

#include "DetectorState.h"
#include "MeasurementAudio.h"
#include "MeasurementControls.h"
#include "MeasurementCycle.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace selvane {

class FormLine;
class FormShape;
class FormTimer;
class PictureBox;
class StretchedImage;

// The main window: a fixed client area of 8520 × 6180 twips under a menu
// bar, covered by the background picture, with the device list, Start, the
// two meters, the progress bar and the verdict badge in sight and the ten
// further controls placed beyond the client area. It owns the detector state
// and runs the measurement cycle on its controls.
class fPitchDetector : public QMainWindow, public MeasurementControls {
    Q_OBJECT
public:
    // `audio` gives the engine operations the measurement tick uses; it must
    // outlive the window.
    explicit fPitchDetector(MeasurementAudio &audio, QWidget *parent = nullptr);

    DetectorState &detectorState() { return state_; }
    MeasurementCycle &measurementCycle() { return cycle_; }

    // The controls that start-up, device selection, the settings fields and
    // the meters work on.
    QComboBox *comboDevice() const { return comboDevice_; }
    QComboBox *comboInput() const { return comboInput_; }
    QCheckBox *checkEnableInputSwitch() const { return checkEnableInputSwitch_; }
    QLabel *label4() const { return label4_; } // Label4(4), the "Select Input" hint
    QLineEdit *textSec() const { return textSec_; }
    QLineEdit *textBinLevelScale() const { return textBinLevelScale_; }
    FormTimer *timerVu() const { return timerVu_; }
    FormTimer *timer1() const { return timer1_; }
    QAction *mnuAbout() const { return mnuAbout_; }
    QAction *mnuExit() const { return mnuExit_; }
    QAction *mnuHelp() const { return mnuHelp_; }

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void buildMenu();
    void buildMeters(QWidget *client);
    void buildCommands(QWidget *client);
    void buildFields(QWidget *client);
    void buildLabels(QWidget *client);
    void connectUi();
    void focusFirstControl();
    void showAbout();

    DetectorState state_;
    MeasurementCycle cycle_;
    float progressValue_ = 0.0f;    // ProgBar's value; the bar shows it rounded
    float progressMaximum_ = 0.0f;  // ProgBar's maximum; its minimum is 0
    bool shownBefore_ = false;

    QAction *mnuAbout_ = nullptr;
    QAction *mnuExit_ = nullptr;
    QAction *mnuHelp_ = nullptr;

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

} // namespace selvane

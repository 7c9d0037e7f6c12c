// The main window's side of device selection and of the meters: the lists,
// the switch box, the hint, the meter timer and message boxes, and the
// meters' shapes in twips.
#include "fPitchDetector.h"

#include "AppTexts.h"
#include "FormLine.h"
#include "FormShape.h"
#include "FormTimer.h"
#include "PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace selvane {

void fPitchDetector::clearDevices() { comboDevice_->clear(); }

// QComboBox makes the first entry of an empty list current; the lists keep
// the selection the logic made instead (none, until it selects).
void fPitchDetector::addDevice(const std::string &name, int32_t deviceNumber)
{
    const int kept = comboDevice_->currentIndex();
    comboDevice_->addItem(QString::fromLocal8Bit(name), deviceNumber);
    comboDevice_->setCurrentIndex(kept);
}

int fPitchDetector::deviceCount() const { return comboDevice_->count(); }
int fPitchDetector::selectedDevice() const { return comboDevice_->currentIndex(); }
void fPitchDetector::selectDevice(int position) { comboDevice_->setCurrentIndex(position); }

int32_t fPitchDetector::deviceNumber(int position) const
{
    return comboDevice_->itemData(position).toInt();
}

void fPitchDetector::clearInputs() { comboInput_->clear(); }

void fPitchDetector::addInput(const std::string &name)
{
    const int kept = comboInput_->currentIndex();
    comboInput_->addItem(QString::fromLocal8Bit(name));
    comboInput_->setCurrentIndex(kept);
}

int fPitchDetector::inputCount() const { return comboInput_->count(); }
int fPitchDetector::selectedInput() const { return comboInput_->currentIndex(); }
void fPitchDetector::selectInput(int position) { comboInput_->setCurrentIndex(position); }
void fPitchDetector::setInputListEnabled(bool enabled) { comboInput_->setEnabled(enabled); }

bool fPitchDetector::inputSwitchChecked() const
{
    return checkEnableInputSwitch_->isChecked();
}

// A note in the hint's place keeps it until the note ends.
void fPitchDetector::setHintVisible(bool visible)
{
    endLastingNote();
    if (noteShowing_)
        hintVisible_ = visible;
    else
        label4_->setVisible(visible);
}

// A note in the hint's place keeps it until the note ends.
void fPitchDetector::setHintText(const std::string &text)
{
    endLastingNote();
    if (noteShowing_)
        hintText_ = QString::fromStdString(text);
    else
        showHintText(QString::fromStdString(text));
}

// The hint stays on one line: a text longer than the laid-out label widens
// it evenly on both sides.
void fPitchDetector::showHintText(const QString &text)
{
    label4_->setText(text);
    const QMargins margins = label4_->contentsMargins();
    const int needed = label4_->fontMetrics().horizontalAdvance(label4_->text()) +
                       margins.left() + margins.right() + 2 * label4_->margin() + 4;
    const int extra = std::max(0, needed - hintPlace_.width());
    label4_->setGeometry(hintPlace_.adjusted(-extra / 2, 0, extra - extra / 2, 0));
}
void fPitchDetector::setMeterTimerInterval(int milliseconds) { timerVu_->setInterval(milliseconds); }

void fPitchDetector::report(const std::string &text)
{
    QMessageBox box(QMessageBox::NoIcon, texts::appTitle(), QString::fromStdString(text),
                    QMessageBox::Ok, this);
    box.exec();
}

void fPitchDetector::recordingLost(const std::string &message)
{
    std::fprintf(stderr, "selvane: %s\n", message.c_str());
    if (cycle_.measuring()) // a finished measurement keeps its full bar
        cycle_.stop();
    meters_.rest();
}

float fPitchDetector::dialWidth() const { return pictureVu_->widthTwips(); }
float fPitchDetector::dialScaleWidth() const { return pictureVu_->scaleWidthTwips(); }
float fPitchDetector::barWidth() const { return pictureEdgewiseVU_->widthTwips(); }
float fPitchDetector::barHeight() const { return pictureEdgewiseVU_->heightTwips(); }
float fPitchDetector::coverWidth() const { return shapeVoid_->widthTwips(); }
void fPitchDetector::setCoverLeft(float twips) { shapeVoid_->setLeft(twips); }
void fPitchDetector::setCoverTop(float twips) { shapeVoid_->setTop(twips); }
void fPitchDetector::setCoverWidth(float twips) { shapeVoid_->setWidthTwips(twips); }
void fPitchDetector::setCoverHeight(float twips) { shapeVoid_->setHeightTwips(twips); }
void fPitchDetector::setNeedleX1(float twips) { lineVuNeedle_->setX1(twips); }
void fPitchDetector::setNeedleY1(float twips) { lineVuNeedle_->setY1(twips); }
void fPitchDetector::setNeedleX2(float twips) { lineVuNeedle_->setX2(twips); }
void fPitchDetector::setNeedleY2(float twips) { lineVuNeedle_->setY2(twips); }

} // namespace selvane

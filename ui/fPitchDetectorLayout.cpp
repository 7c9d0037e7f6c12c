// The main window's layout: its frame, and every control with its place,
// look and state at start.
#include "fPitchDetector.h"

#include "AppTexts.h"
#include "ControlLooks.h"
#include "ControlTable.h"
#include "Fonts.h"
#include "FormLine.h"
#include "FormShape.h"
#include "FormTimer.h"
#include "PassThroughToolTips.h"
#include "PictureBox.h"
#include "Pictures.h"
#include "StretchedImage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace selvane {
namespace {

constexpr int kClientWidth = 8520;  // twips
constexpr int kClientHeight = 6180; // twips
constexpr int kFileCheckPollMs = 50;

// Rows in stacking order. The controls right of 8520 or below 6180 twips
// lie outside the client area and are never seen, yet hold their values and
// their places in the tab order. The picture boxes size themselves to their
// pictures, which give the same sizes.
constexpr ControlPlace kPlaces[] = {
    {"pictureEdgewiseVU", 210, 4680, 4530, 225, 14, Layer::Windowed},
    {"shapeVoid", 2280, 240, 2535, 255, kNoTabIndex, Layer::Lightweight}, // in pictureEdgewiseVU
    {"pictureVu", 120, 1320, 4710, 3300, 13, Layer::Windowed},
    {"ProgBar", 240, 5520, 4455, 375, 12, Layer::Windowed},
    {"CmdStop", 9600, 5400, 1695, 735, 11, Layer::Windowed},
    {"textBinLevelScale", 9600, 2040, 1335, 315, 8, Layer::Windowed},
    {"pictureBin", 9000, 2760, 6615, 1995, 7, Layer::Windowed},
    {"checkEnableInputSwitch", 9960, 720, 255, 315, 6, Layer::Windowed},
    {"comboDevice", 240, 480, 4575, 345, 5, Layer::Windowed},
    {"textSec", 120, 6540, 1455, 285, 2, Layer::Windowed},
    {"comboInput", 10440, 720, 6255, 315, 1, Layer::Windowed},
    {"CmdStart", 6000, 360, 1695, 615, 10, Layer::Windowed},
    {"Label4", 1080, 120, 3015, 330, 16, Layer::Lightweight}, // Label4(4)
    {"LblNo", 6360, 4560, 735, 375, 15, Layer::Lightweight},
    {"Img432No", 6120, 4080, 1215, 1335, kNoTabIndex, Layer::Lightweight},
    {"Img432", 6120, 4080, 1215, 1335, kNoTabIndex, Layer::Lightweight},
    {"labelTextBinLevelScale", 9600, 1320, 1335, 195, 9, Layer::Lightweight},
    {"labelProgress", 3960, 6600, 1095, 315, 4, Layer::Lightweight},
    {"labelTetxSec", 1800, 6600, 1815, 255, 3, Layer::Lightweight},
    {"labelFreq", 5640, 6600, 315, 195, 0, Layer::Lightweight},
};

// lineVuNeedle (in pictureVu), twips; start-up re-places it.
constexpr float kNeedleX1 = 2640, kNeedleY1 = 840, kNeedleX2 = 2640, kNeedleY2 = 3480;
constexpr int kNeedlePenPx = 4;

constexpr float kProgressMaximumAtStart = 110.0f;
const QColor kStopFace(192, 192, 192);
const QColor kDeviceListBack(64, 64, 64);
const QColor kDeviceListText(255, 255, 128);

// The client area: the background picture at its natural size from the
// top-left corner, cut off at the right and bottom.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget *parent) : QWidget(parent), background_(picture("background.jpg"))
    {
        setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawPixmap(0, 0, background_); }

private:
    QPixmap background_;
};

QLabel *makeLabel(QWidget *client, const char *name, const QString &caption,
                  Qt::Alignment alignment)
{
    auto *label = makeControl<QLabel>(client, kPlaces, name);
    setUpLabel(label, caption, alignment, LabelBack::Opaque);
    return label;
}

QLineEdit *makeNumberField(QWidget *client, const char *name, const QString &text)
{
    auto *field = makeControl<QLineEdit>(client, kPlaces, name);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setText(text);
    return field;
}

StretchedImage *makeBadge(QWidget *client, const char *name, const char *fileName)
{
    auto *badge = new StretchedImage(picture(fileName), client);
    placeControl(badge, kPlaces, name);
    badge->setEnabled(false);
    badge->hide();
    return badge;
}

} // namespace

void fPitchDetector::buildWindow()
{
    setObjectName(QStringLiteral("fPitchDetector"));
    // Fixed single border: title bar, system menu, minimise and close; no
    // maximise, and the fixed size below keeps the user from resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(texts::mainWindowCaption());
    QIcon ear;
    ear.addPixmap(picture("ear-32.png"));
    ear.addPixmap(picture("ear-16.png"));
    setWindowIcon(ear);

    auto *client = new ClientArea(this);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    buildMenu();
    buildMeters(client);
    buildCommands(client);
    buildFields(client);
    buildLabels(client);
    timerVu_ = new FormTimer(QStringLiteral("timerVu"), true, 0, this);
    timer1_ = new FormTimer(QStringLiteral("Timer1"), false, 0, this);
    timerDevices_ = new FormTimer(QStringLiteral("timerDevices"), true, 0, this);
    timerFiles_ = new FormTimer(QStringLiteral("timerFiles"), false, kFileCheckPollMs, this);
    applyStacking(client, kPlaces);
    applyTabOrder(client, kPlaces);
}

void fPitchDetector::buildMeters(QWidget *client)
{
    pictureEdgewiseVU_ = new PictureBox(PictureBox::Border::Sunken3D, client);
    placeControl(pictureEdgewiseVU_, kPlaces, "pictureEdgewiseVU");
    pictureEdgewiseVU_->setAutoSizedPicture(picture("edgewise.png"));
    shapeVoid_ = new FormShape(pictureEdgewiseVU_->drawingArea());
    placeControl(shapeVoid_, kPlaces, "shapeVoid");
    const ControlPlace &shape = placeOf(kPlaces, "shapeVoid");
    shapeVoid_->setLeft(shape.left);
    shapeVoid_->setTop(shape.top);
    shapeVoid_->setWidthTwips(shape.width);
    shapeVoid_->setHeightTwips(shape.height);

    pictureVu_ = new PictureBox(PictureBox::Border::FlatSingle, client);
    placeControl(pictureVu_, kPlaces, "pictureVu");
    pictureVu_->setAutoSizedPicture(picture("vu_dial.png"));
    lineVuNeedle_ = new FormLine(kNeedlePenPx, palette().color(QPalette::WindowText),
                                 pictureVu_->drawingArea());
    lineVuNeedle_->setObjectName(QStringLiteral("lineVuNeedle"));
    lineVuNeedle_->setEnds(kNeedleX1, kNeedleY1, kNeedleX2, kNeedleY2);

    progBar_ = makeControl<QProgressBar>(client, kPlaces, "ProgBar");
    progBar_->setOrientation(Qt::Horizontal);
    progBar_->setTextVisible(false);
    setProgressMaximum(kProgressMaximumAtStart);
    setProgressValue(0.0f);
    progBar_->hide();

    pictureBin_ = new PictureBox(PictureBox::Border::Sunken3D, client);
    placeControl(pictureBin_, kPlaces, "pictureBin");
}

void fPitchDetector::buildCommands(QWidget *client)
{
    cmdStop_ = makeControl<QPushButton>(client, kPlaces, "CmdStop");
    const QPixmap stopFace = picture("stop_face.png");
    cmdStop_->setIcon(QIcon(stopFace));
    cmdStop_->setIconSize(stopFace.deviceIndependentSize().toSize());
    QPalette face = cmdStop_->palette();
    face.setColor(QPalette::Button, kStopFace);
    cmdStop_->setPalette(face);
    cmdStop_->setEnabled(false);

    cmdStart_ = makeControl<QPushButton>(client, kPlaces, "CmdStart");
    cmdStart_->setText(QStringLiteral("Start"));
    cmdStart_->setFont(constantiaFont(15.75, QFont::Bold));
    cmdStart_->setToolTip(QStringLiteral("Start"));
}

void fPitchDetector::buildFields(QWidget *client)
{
    textBinLevelScale_ = makeNumberField(client, "textBinLevelScale", QStringLiteral("1"));
    textSec_ = makeNumberField(client, "textSec", QStringLiteral("20"));

    checkEnableInputSwitch_ = makeControl<QCheckBox>(client, kPlaces, "checkEnableInputSwitch");
    // Only the check square fits the control's width.
    checkEnableInputSwitch_->setText(QStringLiteral("EnableInputSwitch"));
    checkEnableInputSwitch_->setAutoFillBackground(true);
    checkEnableInputSwitch_->setBackgroundRole(QPalette::Button);

    comboDevice_ = makeControl<QComboBox>(client, kPlaces, "comboDevice");
    comboDevice_->setFont(constantiaFont(9.75, QFont::Bold));
    QPalette device = comboDevice_->palette();
    for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        device.setColor(role, kDeviceListBack);
    comboDevice_->setPalette(device);
    setTextColour(comboDevice_, kDeviceListText);
    setDropDownLook(comboDevice_);

    comboInput_ = makeControl<QComboBox>(client, kPlaces, "comboInput");
}

void fPitchDetector::buildLabels(QWidget *client)
{
    label4_ = makeLabel(client, "Label4", QStringLiteral("Select Input please...."),
                        Qt::AlignHCenter);
    label4_->setProperty("index", 4); // element 4 of the control array Label4
    label4_->setFont(constantiaFont(12, QFont::Bold));
    setTextColour(label4_, Qt::black);
    label4_->hide();
    hintPlace_ = label4_->geometry();

    lblNo_ = makeLabel(client, "LblNo", QStringLiteral("No432"), Qt::AlignHCenter);
    lblNo_->setFont(constantiaFont(12, QFont::Bold));
    lblNo_->hide();

    img432No_ = makeBadge(client, "Img432No", "badge_blank.png");
    img432_ = makeBadge(client, "Img432", "badge432.png");
    showToolTipsThrough(client, {img432_, img432No_}); // the badges let the mouse through

    labelTextBinLevelScale_ = makeLabel(client, "labelTextBinLevelScale",
                                        QStringLiteral("Bin level scale:"), Qt::AlignLeft);
    labelProgress_ = makeLabel(client, "labelProgress", QStringLiteral("%"), Qt::AlignLeft);
    labelTetxSec_ = makeLabel(client, "labelTetxSec", QStringLiteral("seconds chunks"),
                              Qt::AlignLeft);
    // Its width follows its caption (setFrequencyText), so it never wraps.
    labelFreq_ = makeLabel(client, "labelFreq", QStringLiteral("Freq"), Qt::AlignLeft);
    labelFreq_->setWordWrap(false);
}

// The first control in tab order that can take the focus gets it; after
// start-up has disabled comboInput that is textSec. A field's text comes
// selected, so what the user types at once replaces it.
void fPitchDetector::focusFirstControl()
{
    QWidget *first = firstFocusable(centralWidget(), kPlaces);
    if (!first)
        return;
    first->setFocus(Qt::TabFocusReason);
    if (auto *field = qobject_cast<QLineEdit *>(first))
        field->selectAll();
}

} // namespace selvane

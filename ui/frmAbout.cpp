#include "frmAbout.h"

#include "AppTexts.h"
#include "ClickableLabel.h"
#include "ControlLooks.h"
#include "ControlTable.h"
#include "Fonts.h"
#include "FormLine.h"
#include "Pictures.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace selvane {
namespace {

constexpr int kClientWidth = 6930;  // twips
constexpr int kClientHeight = 6180; // twips

// Rows in stacking order; nothing overlaps.
constexpr ControlPlace kPlaces[] = {
    {"Text1", 600, 1320, 5295, 2415, 4, Layer::Windowed},
    {"cmdOK", 5040, 5760, 1620, 345, 0, Layer::Windowed},
    {"cmdSysInfo", 5040, 5280, 1605, 345, 1, Layer::Windowed},
    {"Label1", 2400, 4800, 2175, 375, 6, Layer::Lightweight},
    {"lblDisclaimer", 2400, 3960, 2175, 375, 5, Layer::Lightweight},
    {"lblDescription", 1920, 720, 3285, 330, 3, Layer::Lightweight},
    {"lblVersion", 1440, 240, 4005, 465, 2, Layer::Lightweight},
};

// Line1(1), the rule under the description, twips.
constexpr float kRuleX1 = 240, kRuleY1 = 1080, kRuleX2 = 6360, kRuleY2 = 1080;
const QColor kRuleColour(128, 128, 128);
const QColor kLinkColour(255, 0, 0);
const QColor kVersionColour(0, 0, 192);

QPointer<frmAbout> openWindow; // the one About window of the process, if open

ClickableLabel *makeLink(QWidget *dialog, const char *name, const QString &caption)
{
    auto *link = makeControl<ClickableLabel>(dialog, kPlaces, name);
    setUpLabel(link, caption, Qt::AlignHCenter, LabelBack::Opaque);
    link->setFont(constantiaFont(12, QFont::Bold));
    setTextColour(link, kLinkColour);
    return link;
}

} // namespace

frmAbout *frmAbout::showOver(QWidget *owner)
{
    if (!openWindow)
        openWindow = new frmAbout(owner);
    openWindow->show();
    openWindow->raise();
    openWindow->activateWindow();
    return openWindow;
}

QString frmAbout::creditsText()
{
    return QStringLiteral(
        "Selvane, the 432 Hz detector\r\n"
        "\r\n"
        "Analysis code brought into the program\r\n"
        "and meter code written by\r\n"
        "the Velmora developers\r\n"
        "\r\n"
        "Software tested by\r\n"
        "the Velmora listening group\r\n");
}

// A fixed dialog frame with a close box only; being owned by the main window
// keeps it above that window and off the taskbar, and Qt centres it there.
frmAbout::frmAbout(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setWindowTitle(texts::aboutWindowCaption());
    setWindowIcon(QIcon(picture("about_icon.png")));
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    buildControls();
    applyStacking(this, kPlaces);
    applyTabOrder(this, kPlaces);
    firstFocusable(this, kPlaces)->setFocus(Qt::TabFocusReason);
    connectUi();
}

void frmAbout::buildControls()
{
    text1_ = makeControl<QPlainTextEdit>(this, kPlaces, "Text1");
    text1_->setPlainText(creditsText());
    // Read-only yet selectable and copyable; Tab leaves the field and Enter
    // reaches the default button.
    text1_->setReadOnly(true);
    text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text1_->setTabChangesFocus(true);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setFont(constantiaFont(9.75, QFont::Normal));
    QPalette credits = text1_->palette();
    credits.setColor(QPalette::Base, Qt::black);
    text1_->setPalette(credits);
    setTextColour(text1_, Qt::white);

    cmdOK_ = makeControl<QPushButton>(this, kPlaces, "cmdOK");
    cmdOK_->setText(QStringLiteral("Exit"));
    // The caption is that of the program's own Exit; say that it is not.
    cmdOK_->setToolTip(QStringLiteral("Closes this window; Selvane goes on running"));
    cmdOK_->setDefault(true);
    cmdSysInfo_ = makeControl<QPushButton>(this, kPlaces, "cmdSysInfo");
    cmdSysInfo_->setText(texts::supportMail());
    // The address can be wider than the button; the tooltip shows it whole.
    cmdSysInfo_->setToolTip(texts::supportMail());

    label1_ = makeLink(this, "Label1", texts::webDomain());
    lblDisclaimer_ = makeLink(this, "lblDisclaimer", texts::brand());

    lblDescription_ = makeControl<QLabel>(this, kPlaces, "lblDescription");
    setUpLabel(lblDescription_, QStringLiteral("Finds songs tuned to 432 Hz"),
               Qt::AlignHCenter, LabelBack::Transparent);
    lblDescription_->setFont(constantiaFont(12, QFont::Normal));
    setTextColour(lblDescription_, Qt::black);

    line1_ = new FormLine(1, kRuleColour, this);
    line1_->setObjectName(QStringLiteral("Line1"));
    line1_->setProperty("index", 1); // element 1 of the control array Line1
    line1_->setEnds(kRuleX1, kRuleY1, kRuleX2, kRuleY2);

    lblVersion_ = makeControl<QLabel>(this, kPlaces, "lblVersion");
    setUpLabel(lblVersion_, texts::versionCaption(), Qt::AlignHCenter, LabelBack::Transparent);
    lblVersion_->setFont(constantiaFont(14.25, QFont::Normal));
    setTextColour(lblVersion_, kVersionColour);
}

// Opening an address never reports anything: without a handler the click
// simply has no effect.
void frmAbout::connectUi()
{
    connect(cmdOK_, &QPushButton::clicked, this, &frmAbout::close);
    connect(cmdSysInfo_, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(texts::supportMailUrl()); });
    connect(label1_, &ClickableLabel::clicked, this,
            [] { QDesktopServices::openUrl(texts::webSiteUrl()); });
    connect(lblDisclaimer_, &ClickableLabel::clicked, this,
            [] { QDesktopServices::openUrl(texts::socialPageUrl()); });
}

} // namespace selvane

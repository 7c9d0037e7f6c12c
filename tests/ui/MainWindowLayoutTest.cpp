/*
 * Checks the main window's start-up state against figures written out by hand. These cover each
 * control's place in twips, whether it is shown and enabled, and whether it lies inside or wholly
 * outside the client area. They also cover the fixed size, window flags, caption and icon, initial
 * texts, fonts and colours, meter geometry and timers, stacking, Tab order, first focus, menus and
 * the help page setting. Tests that need real geometry, focus or menus call showWindow first;
 * those that only read properties do not.
 */
#include "WindowFixture.h"

#include "AppTexts.h"

#include "FormLine.h"
#include "FormShape.h"
#include "FormTimer.h"
#include "PictureBox.h"
#include "ProgramFolder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>

#include <vector>

namespace selvane::test {
namespace {

// One row per control: its expected geometry, whether it starts shown and enabled, and inSight.
// inSight means lying wholly inside the client area (true) or wholly outside it (false).
struct ControlAtStart {
    const char *name;
    // Pixels are scaled by 15, so 210 twips is 14 pixels; a layout change in pixels shows here as
    // a multiple of 15.
    int left, top, width, height; // twips, within the container's drawing area
    bool shown;
    bool enabled;
    // inSight is checked only for direct children of the central widget; it is ignored for nested
    // controls such as shapeVoid.
    bool inSight;
};

// Written out from the layout, not taken from the code's own table.
const ControlAtStart kControls[] = {
    {"pictureEdgewiseVU", 210, 4680, 4530, 225, true, true, true},
    {"shapeVoid", 2280, 240, 2535, 255, true, true, false},
    {"pictureVu", 120, 1320, 4710, 3300, true, true, true},
    {"ProgBar", 240, 5520, 4455, 375, false, true, true},
    {"CmdStop", 9600, 5400, 1695, 735, true, false, false},
    {"textBinLevelScale", 9600, 2040, 1335, 315, true, true, false},
    {"pictureBin", 9000, 2760, 6615, 1995, true, true, false},
    {"checkEnableInputSwitch", 9960, 720, 255, 315, true, true, false},
    {"comboDevice", 240, 480, 4575, 345, true, true, true},
    {"textSec", 120, 6540, 1455, 285, true, true, false},
    {"comboInput", 10440, 720, 6255, 315, true, true, false},
    {"CmdStart", 6000, 360, 1695, 615, true, true, true},
    {"Label4", 1080, 120, 3015, 330, false, true, true},
    {"LblNo", 6360, 4560, 735, 375, false, true, true},
    {"Img432No", 6120, 4080, 1215, 1335, false, false, true},
    {"Img432", 6120, 4080, 1215, 1335, false, false, true},
    {"labelTextBinLevelScale", 9600, 1320, 1335, 195, true, true, false},
    {"labelProgress", 3960, 6600, 1095, 315, true, true, false},
    {"labelTetxSec", 1800, 6600, 1815, 255, true, true, false},
    {"labelFreq", 5640, 6600, 315, 195, true, true, false},
};

// Multiplies every figure by 15 twips per pixel; for example, comboDevice's 305-pixel width
// becomes 4575.
QRect twips(const QRect &pixels)
{
    return {pixels.x() * 15, pixels.y() * 15, pixels.width() * 15, pixels.height() * 15};
}

TEST_F(MainWindowTest, EveryControlStartsInItsPlaceAndState)
{
    showWindow();
    // The central widget's own rect starts at 0,0, the same coordinates its direct children's
    // geometry uses.
    const QRect client = window.centralWidget()->rect();
    for (const ControlAtStart &c : kControls) {
        SCOPED_TRACE(c.name);
        auto *w = control<QWidget>(window, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(twips(w->geometry()), QRect(c.left, c.top, c.width, c.height));
        EXPECT_EQ(!w->isHidden(), c.shown);
        EXPECT_EQ(w->isEnabled(), c.enabled);
        // A nested control's geometry is in its parent's coordinates, so comparing it with the
        // client area would mean nothing.
        if (w->parentWidget() != window.centralWidget())
            continue;
        // A partial overlap fails both ways: in-sight controls must fit whole, and out-of-sight
        // ones must not touch the area at all.
        if (c.inSight) {
            EXPECT_TRUE(client.contains(w->geometry()));
        } else {
            EXPECT_FALSE(client.intersects(w->geometry()));
        }
    }
}

TEST_F(MainWindowTest, WindowHasFixedClientAreaCaptionAndIcon)
{
    showWindow();
    // The client area is 568 by 412 pixels; the window adds only the menu bar's height, and
    // minimum equal to maximum keeps it that size.
    EXPECT_EQ(window.centralWidget()->size(), QSize(568, 412));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.size().height(), 412 + window.menuBar()->height());
    // Asking for a larger size must leave the client area untouched.
    window.resize(900, 700);
    EXPECT_EQ(window.centralWidget()->size(), QSize(568, 412));

    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Minimise and close are offered, but maximise is not, to match the fixed size.
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // The caption is compared exactly, including its runs of spaces.
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("       Selvane                       Velmora -- velmora.example    Vers 1.0"));
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
}

TEST_F(MainWindowTest, ControlsStartWithTheirTextsAndLooks)
{
    struct Text {
        const char *name;
        const char *text;
    };
    for (const Text &t : {Text{"Label4", "Select Input please...."}, Text{"LblNo", "No432"},
                          Text{"labelTextBinLevelScale", "Bin level scale:"},
                          Text{"labelProgress", "%"}, Text{"labelTetxSec", "seconds chunks"},
                          Text{"labelFreq", "Freq"}}) {
        EXPECT_EQ(control<QLabel>(window, t.name)->text(), QLatin1String(t.text)) << t.name;
    }
    // Label4 carries a dynamic "index" property of 4.
    EXPECT_EQ(control<QLabel>(window, "Label4")->property("index").toInt(), 4);
    EXPECT_EQ(control<QLabel>(window, "Label4")->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    // Both fields are right-aligned; textSec starts at 20 seconds and the bin level scale at 1.
    for (const Text &t : {Text{"textSec", "20"}, Text{"textBinLevelScale", "1"}}) {
        auto *field = control<QLineEdit>(window, t.name);
        EXPECT_EQ(field->text(), QLatin1String(t.text));
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    auto *start = control<QAbstractButton>(window, "CmdStart");
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_EQ(start->toolTip(), QStringLiteral("Start"));
    // The font is checked through its point size, its weight and its first family entry.
    EXPECT_DOUBLE_EQ(start->font().pointSizeF(), 15.75);
    EXPECT_EQ(start->font().weight(), QFont::Bold);
    EXPECT_EQ(start->font().families().value(0), QStringLiteral("Constantia"));

    auto *stop = control<QAbstractButton>(window, "CmdStop");
    // Stop shows only an icon on a grey button.
    EXPECT_TRUE(stop->text().isEmpty());
    EXPECT_FALSE(stop->icon().isNull());
    EXPECT_EQ(stop->palette().color(QPalette::Button), QColor(192, 192, 192));

    auto *devices = control<QComboBox>(window, "comboDevice");
    // At this point neither combo holds entries, and neither accepts typed text.
    EXPECT_EQ(devices->count(), 0);
    EXPECT_FALSE(devices->isEditable());
    EXPECT_EQ(devices->palette().color(QPalette::Button), QColor(64, 64, 64));
    EXPECT_EQ(devices->palette().color(QPalette::ButtonText), QColor(255, 255, 128));
    EXPECT_DOUBLE_EQ(devices->font().pointSizeF(), 9.75);
    EXPECT_EQ(control<QComboBox>(window, "comboInput")->count(), 0);
    EXPECT_FALSE(control<QComboBox>(window, "comboInput")->isEditable());

    EXPECT_FALSE(control<QCheckBox>(window, "checkEnableInputSwitch")->isChecked());
    EXPECT_EQ(control<QCheckBox>(window, "checkEnableInputSwitch")->text(),
              QStringLiteral("EnableInputSwitch"));

    auto *bar = control<QProgressBar>(window, "ProgBar");
    EXPECT_EQ(bar->minimum(), 0);
    // The bar runs from 0 to 110, and the window's own progressMaximum must hold the same 110.
    EXPECT_EQ(bar->maximum(), 110);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_FLOAT_EQ(window.progressMaximum(), 110.0f);
}

// The captions in sight; the labels beyond the client area are never seen.
TEST_F(MainWindowTest, CaptionsInSightShowWhole)
{
    showWindow();
    // Label4 and LblNo start hidden but lie in sight, so their captions must still fit once they
    // are shown.
    for (const char *name : {"Label4", "LblNo", "CmdStart"})
        EXPECT_TRUE(captionFits(control<QWidget>(window, name))) << name;
}

TEST_F(MainWindowTest, MetersAndTimersStartAsLaidOut)
{
    // Outer sizes are the pictures plus their borders.
    EXPECT_EQ(window.pictureVu()->widthTwips(), 4710);
    // Outer minus scale size gives the border: 30 twips (2 pixels) for pictureVu, and 60 twips (4
    // pixels) for the edgewise meter and pictureBin.
    EXPECT_EQ(window.pictureVu()->heightTwips(), 3300);
    EXPECT_EQ(window.pictureVu()->scaleWidthTwips(), 4680);
    EXPECT_EQ(window.pictureVu()->scaleHeightTwips(), 3270);
    EXPECT_EQ(window.pictureEdgewiseVU()->widthTwips(), 4530);
    EXPECT_EQ(window.pictureEdgewiseVU()->heightTwips(), 225);
    EXPECT_EQ(window.pictureEdgewiseVU()->scaleWidthTwips(), 4470);
    EXPECT_EQ(window.pictureEdgewiseVU()->scaleHeightTwips(), 165);
    auto *bin = control<PictureBox>(window, "pictureBin");
    EXPECT_EQ(bin->scaleWidthTwips(), 6555);
    EXPECT_EQ(bin->scaleHeightTwips(), 1935);

    const FormLine *needle = window.lineVuNeedle();
    EXPECT_EQ(needle->objectName(), QStringLiteral("lineVuNeedle"));
    EXPECT_TRUE(window.pictureVu()->isAncestorOf(needle));
    EXPECT_TRUE(window.pictureEdgewiseVU()->isAncestorOf(window.shapeVoid()));
    // The needle starts upright: both ends at x 2640, from y 840 down to 3480.
    EXPECT_FLOAT_EQ(needle->x1(), 2640);
    EXPECT_FLOAT_EQ(needle->y1(), 840);
    EXPECT_FLOAT_EQ(needle->x2(), 2640);
    EXPECT_FLOAT_EQ(needle->y2(), 3480);

    EXPECT_EQ(window.timerVu()->objectName(), QStringLiteral("timerVu"));
    // timerVu is enabled but has interval 0 and is not ticking. Timer1 starts disabled and runs
    // only while measuring.
    EXPECT_TRUE(window.timerVu()->isEnabled());
    EXPECT_EQ(window.timerVu()->interval(), 0);
    EXPECT_FALSE(window.timerVu()->isTicking());
    EXPECT_EQ(window.timer1()->objectName(), QStringLiteral("Timer1"));
    EXPECT_FALSE(window.timer1()->isEnabled());
    EXPECT_EQ(window.timer1()->interval(), 0);
}

// The place of a control in its container's stacking, bottom first.
qsizetype stackIndex(QWidget *w)
{
    // A higher index in the parent's children list is drawn above lower-index siblings.
    return w->parentWidget()->children().indexOf(w);
}

TEST_F(MainWindowTest, StackingPutsWindowedAboveLightweightAndBadgesInOrder)
{
    auto at = [this](const char *name) { return stackIndex(control<QWidget>(window, name)); };
    // The badges stack Img432 lowest, then Img432No, then LblNo, with Label4 above them all.
    EXPECT_GT(at("LblNo"), at("Img432No"));
    EXPECT_GT(at("Img432No"), at("Img432"));
    EXPECT_GT(at("Label4"), at("LblNo"));

    const char *windowed[] = {"pictureEdgewiseVU", "pictureVu", "ProgBar", "CmdStop",
                              "textBinLevelScale", "pictureBin", "checkEnableInputSwitch",
                              "comboDevice", "textSec", "comboInput", "CmdStart"};
    const char *lightweight[] = {"Label4", "LblNo", "Img432No", "Img432", "labelTextBinLevelScale",
                                 "labelProgress", "labelTetxSec", "labelFreq"};
    // Every windowed control must sit above every lightweight one, and no two windowed controls
    // may overlap.
    for (const char *high : windowed)
        for (const char *low : lightweight)
            EXPECT_GT(at(high), at(low)) << high << " over " << low;
    for (const char *a : windowed)
        for (const char *b : windowed)
            if (a != b) {
                EXPECT_FALSE(control<QWidget>(window, a)->geometry().intersects(
                    control<QWidget>(window, b)->geometry()))
                    << a << " overlaps " << b;
            }
}

// The focused control's name after each of `steps` presses of Tab.
std::vector<QString> tabWalk(int steps)
{
    std::vector<QString> visited;
    for (int i = 0; i < steps; ++i) {
        // Each Tab goes to whatever holds focus now, so the list follows the real chain, wrap
        // included.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName());
    }
    return visited;
}

TEST_F(MainWindowTest, TabReachesTheControlsInTabIndexOrderAndWraps)
{
    showWindow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // CmdStop starts disabled; enabling it puts it in the chain as it is during a measurement.
    control<QWidget>(window, "CmdStop")->setEnabled(true); // as while measuring
    control<QWidget>(window, "comboInput")->setFocus();
    // Starting from comboInput, the walk ends back at comboInput and then textSec, which shows
    // that it wraps.
    const std::vector<QString> expected = {
        "textSec",   "comboDevice", "checkEnableInputSwitch", "pictureBin",
        "textBinLevelScale", "CmdStart", "CmdStop", "pictureVu", "pictureEdgewiseVU",
        "comboInput", "textSec"};
    EXPECT_EQ(tabWalk(static_cast<int>(expected.size())), expected);
}

TEST_F(MainWindowTest, TabSkipsDisabledControls)
{
    showWindow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    control<QWidget>(window, "CmdStart")->setFocus();
    EXPECT_EQ(tabWalk(1), std::vector<QString>{"pictureVu"}); // CmdStop is disabled
}

// The first control in tab order that can take the focus gets it: once
// start-up has disabled comboInput that is the out-of-sight textSec, and
// keys typed at once go into it.
TEST_F(MainWindowTest, FirstShowFocusesTextSecOnceComboInputIsDisabled)
{
    // Disabled before the first show, as start-up does.
    window.comboInput()->setEnabled(false);
    showWindow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), window.textSec());
    // Typing 5 gives "5" rather than "205", so focusing the field selected its text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    EXPECT_EQ(window.textSec()->text(), QStringLiteral("5")) << "typing replaces the 20";
}

TEST_F(MainWindowTest, FirstShowFocusesComboInputWhileItIsEnabled)
{
    showWindow();
    EXPECT_EQ(window.focusWidget(), window.comboInput());
}

// The captions as the menus show them (mnemonic marks taken out), with
// their object names and shortcuts; "" is a separator.
struct MenuRow {
    // An empty name marks a separator row; its caption and shortcut are not checked.
    const char *name;
    const char *caption;
    QKeySequence shortcut;
};

void expectMenu(QMenu *menu, std::initializer_list<MenuRow> rows)
{
    const QList<QAction *> items = menu->actions();
    // ASSERT stops the comparison when the counts differ, so items is never indexed past its end.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(rows.size())) << menu->objectName().toStdString();
    int i = 0;
    for (const MenuRow &row : rows) {
        QAction *item = items[i++];
        SCOPED_TRACE(row.caption);
        if (*row.name == '\0') {
            EXPECT_TRUE(item->isSeparator());
            continue;
        }
        EXPECT_EQ(item->objectName(), QLatin1String(row.name));
        // Ampersands are removed before comparing, but the raw text must still contain one for the
        // mnemonic.
        EXPECT_EQ(QString(item->text()).remove(QLatin1Char('&')), QString::fromUtf8(row.caption));
        EXPECT_TRUE(item->text().contains(QLatin1Char('&'))); // a mnemonic
        EXPECT_EQ(item->shortcut(), row.shortcut);
        // Only Listen at 432 Hz is switched on and off.
        EXPECT_EQ(item->isCheckable(), item->objectName() == QLatin1String("MnuListen"));
    }
}

TEST_F(MainWindowTest, MenusHaveTheirItemsMnemonicsAndShortcuts)
{
    showWindow();
    const QList<QAction *> top = window.menuBar()->actions();
    // Exactly two top-level menus, File and Help, in that order.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[0]->menu()->objectName(), QStringLiteral("MnuFile"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Help"));
    ASSERT_NE(top[1]->menu(), nullptr);

    expectMenu(top[0]->menu(), {{"MnuOpen", "Open…", QKeySequence::Open},
                                {"MnuOpenFolder", "Open Folder…", QKeySequence(QStringLiteral("Ctrl+Shift+O"))},
                                {"MnuRetune", "Retune to 432 Hz…", {}},
                                {"MnuSaveReport", "Save report…", QKeySequence::Save},
                                {"", "", {}},
                                {"MnuListen", "Listen at 432 Hz", {}},
                                {"Mnuexit", "Exit", QKeySequence(QStringLiteral("Ctrl+Q"))}});
    expectMenu(top[1]->menu(), {{"MnuHelp", "Help", QKeySequence(Qt::Key_F1)},
                                {"MnuHistory", "History…", {}},
                                {"MnuTuningDetails", "Tuning details…", {}},
                                {"", "", {}},
                                {"MnuAbout", "About", {}}});
    // The window's accessors must return the same actions that the menus hold.
    EXPECT_EQ(window.mnuHelp(), window.menuItem("MnuHelp"));
    EXPECT_EQ(window.mnuExit(), window.menuItem("Mnuexit"));
    EXPECT_EQ(window.mnuAbout(), window.menuItem("MnuAbout"));
    // Nothing to report before the first check.
    EXPECT_FALSE(window.menuItem("MnuSaveReport")->isEnabled());
}

TEST_F(MainWindowTest, AltFOpensTheFileMenu)
{
    showWindow();
    QMenu *file = window.menuBar()->actions()[0]->menu();
    // Alt+F opens File through its mnemonic; Escape then closes it so no open menu outlasts the
    // test.
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return file->isVisible(); }));
    QTest::keyClick(file, Qt::Key_Escape);
}

// The Help command opens the help page beside the program, from its setting.
TEST(BuildSettings, HelpPageIsThePageBesideTheProgram)
{
    // The help page is help/index.html in the program's folder, compared as a local-file URL; the
    // same test also checks the application title.
    const auto page = programFolder() / "help" / "index.html";
    EXPECT_EQ(texts::helpPageUrl(), QUrl::fromLocalFile(QString::fromStdString(page.string())));
    EXPECT_EQ(texts::appTitle(), QStringLiteral("Selvane"));
}

} // namespace
} // namespace selvane::test

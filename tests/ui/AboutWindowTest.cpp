/*
 * Tests the About window opened from the main window's menu. The tests cover its fixed size and
 * centring, each control's geometry in twips, texts and colours, and the read-only credits box.
 * They also check that opening it again reuses the live window while Exit destroys it, which keys
 * close it, and that its links open addresses through a URL catcher without closing it. A last
 * test checks that Esc there leaves a running measurement alone.
 */
#include "WindowFixture.h"

#include "UrlCatcher.h"
#include "frmAbout.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QUrlQuery>

#include <ostream>
#include <vector>

namespace selvane::test {
namespace {

// Each test starts with the main window shown. openAbout goes through the menu action and finds
// the window as a child of the main window.
class AboutWindowTest : public MainWindowTest {
protected:
    void SetUp() override { showWindow(); }

    frmAbout *openAbout()
    {
        window.mnuAbout()->trigger();
        auto *about = window.findChild<frmAbout *>();
        // These are EXPECT rather than ASSERT, since ASSERT cannot return from a function
        // returning a pointer. Callers ASSERT on the returned pointer instead.
        EXPECT_NE(about, nullptr);
        if (about) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
        }
        return about;
    }

    // Flushing posted DeferredDelete events destroys any window scheduled for deletion. The
    // QPointer is therefore null only if closing deleted the window, not if it merely hid it.
    static bool closedAndGone(QPointer<frmAbout> &about)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return about.isNull();
    }

    // Counts every frmAbout child, so a second open that built a new window would show as 2.
    int aboutWindows() const { return static_cast<int>(window.findChildren<frmAbout *>().size()); }
};

TEST_F(AboutWindowTest, OpensModelessOwnedAndCentredOverTheMainWindow)
{
    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parentWidget(), &window);
    EXPECT_FALSE(about->isModal());
    EXPECT_TRUE(window.isEnabled());
    // A minimum equal to the maximum pins the size, so the window cannot be resized.
    EXPECT_EQ(about->size(), QSize(462, 412));
    EXPECT_EQ(about->minimumSize(), about->maximumSize());
    EXPECT_LE((about->geometry().center() - window.geometry().center()).manhattanLength(), 4);

    const Qt::WindowFlags flags = about->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(about->windowTitle(),
              QStringLiteral("      Selvane            Velmora -- velmora.example"));
    EXPECT_TRUE(about->windowIcon().availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(about->focusWidget(), control<QPushButton>(*about, "cmdOK"));
}

TEST_F(AboutWindowTest, ControlsHaveTheirPlacesTextsAndLooks)
{
    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    struct Place {
        const char *name;
        QRect twips;
        const char *text;
        QColor colour;
    };
    // A null text skips the label's text check; lblDescription is instead checked below for
    // containing 432. The button rows' empty colours are never compared, because only labels'
    // colours are checked.
    const Place places[] = {
        {"cmdOK", {5040, 5760, 1620, 345}, "Exit", {}},
        {"cmdSysInfo", {5040, 5280, 1605, 345}, "help@vm.test", {}},
        {"Label1", {2400, 4800, 2175, 375}, "velmora.example", {255, 0, 0}},
        {"lblDisclaimer", {2400, 3960, 2175, 375}, "Velmora", {255, 0, 0}},
        {"lblDescription", {1920, 720, 3285, 330}, nullptr, {0, 0, 0}},
        {"lblVersion", {1440, 240, 4005, 465}, "Selvane Ver. 1.0", {0, 0, 192}},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        auto *w = control<QWidget>(*about, p.name);
        const QRect g = w->geometry();
        // Geometry is stated in twips at 15 per pixel. For example, cmdOK at 336, 384 with a size
        // of 108 by 23 pixels becomes 5040, 5760, 1620, 345.
        EXPECT_EQ(QRect(g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15), p.twips);
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            EXPECT_EQ(button->text(), QLatin1String(p.text));
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (p.text) {
                EXPECT_EQ(label->text(), QLatin1String(p.text));
            }
            EXPECT_EQ(label->palette().color(QPalette::WindowText), p.colour);
            // Only the horizontal part of the alignment is compared, so any vertical alignment
            // passes.
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
    }
    EXPECT_TRUE(control<QLabel>(*about, "lblDescription")->text().contains(QStringLiteral("432")));
    EXPECT_FALSE(control<QLabel>(*about, "lblDescription")->autoFillBackground());
    EXPECT_FALSE(control<QLabel>(*about, "lblVersion")->autoFillBackground());
    EXPECT_DOUBLE_EQ(control<QLabel>(*about, "lblVersion")->font().pointSizeF(), 14.25);
    EXPECT_TRUE(control<QPushButton>(*about, "cmdOK")->isDefault());
}

// The support address of the build's default fits its button; its tooltip
// carries it whole for any longer address a build may set.
TEST_F(AboutWindowTest, CaptionsShowWhole)
{
    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    for (const char *name :
         {"lblVersion", "lblDescription", "Label1", "lblDisclaimer", "cmdOK", "cmdSysInfo"})
        EXPECT_TRUE(captionFits(control<QWidget>(*about, name))) << name;
    EXPECT_EQ(control<QWidget>(*about, "cmdSysInfo")->toolTip(),
              QStringLiteral("help@vm.test"));
    // "Exit" closes only this window, and says so.
    EXPECT_EQ(control<QWidget>(*about, "cmdOK")->toolTip(),
              QStringLiteral("Closes this window; Selvane goes on running"));
}

TEST_F(AboutWindowTest, CreditsShowWholeAndCannotBeChanged)
{
    // The credits end with CRLF and use it for every line. Equal counts of "\r\n" and '\n' mean
    // every LF has a CR before it, and equal counts of '\r' and '\n' mean there is no lone CR.
    const QString credits = frmAbout::creditsText();
    EXPECT_TRUE(credits.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(credits.count(QStringLiteral("\r\n")), credits.count(QLatin1Char('\n')));
    EXPECT_EQ(credits.count(QLatin1Char('\r')), credits.count(QLatin1Char('\n')));

    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    auto *text = control<QPlainTextEdit>(*about, "Text1");
    const QRect g = text->geometry();
    EXPECT_EQ(QRect(g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15),
              QRect(600, 1320, 5295, 2415));
    EXPECT_EQ(text->toPlainText(), QString(credits).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_FALSE(text->verticalScrollBar()->isVisible());
    EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
    // A maximum of 0 means the whole text fits. A bar hidden by policy could pass isVisible alone
    // while the text still overflowed.
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0) << "the credits need scrolling";
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);

    // Typing and Backspace leave the text unchanged, while selectAll still selects. The box is
    // therefore read-only, not disabled.
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("xyz"));
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->toPlainText(), QString(credits).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    text->selectAll();
    EXPECT_FALSE(text->textCursor().selectedText().isEmpty());
}

TEST_F(AboutWindowTest, AboutAgainShowsTheSameWindowAndAfterExitANewOne)
{
    frmAbout *first = openAbout();
    ASSERT_NE(first, nullptr);
    QPointer<frmAbout> guard(first);
    window.mnuAbout()->trigger();
    EXPECT_EQ(aboutWindows(), 1);
    EXPECT_EQ(window.findChild<frmAbout *>(), first);

    // A selection made in the first window must not appear in the window opened after Exit, which
    // shows that the second window is a new instance.
    control<QPlainTextEdit>(*first, "Text1")->selectAll();
    QTest::mouseClick(control<QPushButton>(*first, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(closedAndGone(guard));
    EXPECT_EQ(aboutWindows(), 0);

    frmAbout *second = openAbout();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(control<QPlainTextEdit>(*second, "Text1")->textCursor().hasSelection());
    EXPECT_EQ(aboutWindows(), 1);
}

// One key-press case: the control holding focus, the key, whether the window is then gone, and how
// many addresses the press opens.
struct KeyCase {
    const char *focus;
    Qt::Key key;
    bool closes;
    int mailsOpened;
};

// gtest uses this PrintTo for a KeyCase, so a failing case reads as "Enter on cmdSysInfo" instead
// of raw bytes.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << (c.key == Qt::Key_Escape ? "Esc" : "Enter") << " on " << c.focus;
}

class AboutWindowKeys : public AboutWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// Esc closes from any control; Enter presses the default button cmdOK
// unless the focus is on cmdSysInfo, which Enter then presses.
TEST_P(AboutWindowKeys, EnterAndEsc)
{
    const KeyCase c = GetParam();
    UrlCatcher catcher;
    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    about->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QPointer<frmAbout> guard(about);
    auto *focus = control<QWidget>(*about, c.focus);
    focus->setFocus();
    QTest::keyClick(focus, c.key);
    EXPECT_EQ(closedAndGone(guard), c.closes);
    EXPECT_EQ(static_cast<int>(catcher.opened.size()), c.mailsOpened);
}

// Only Enter on cmdSysInfo keeps the window open and opens one address. Every other case closes
// the window and opens none.
INSTANTIATE_TEST_SUITE_P(Keys, AboutWindowKeys,
                         ::testing::Values(KeyCase{"cmdOK", Qt::Key_Return, true, 0},
                                           KeyCase{"cmdOK", Qt::Key_Escape, true, 0},
                                           KeyCase{"Text1", Qt::Key_Return, true, 0},
                                           KeyCase{"Text1", Qt::Key_Escape, true, 0},
                                           KeyCase{"cmdSysInfo", Qt::Key_Escape, true, 0},
                                           KeyCase{"cmdSysInfo", Qt::Key_Return, false, 1}));

TEST_F(AboutWindowTest, LinksOpenTheirAddressesEachTimeAndTheWindowStays)
{
    UrlCatcher catcher;
    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    // Two rounds show that each link opens on every click, not only on the first.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(control<QPushButton>(*about, "cmdSysInfo"), Qt::LeftButton);
        QTest::mouseClick(control<QWidget>(*about, "Label1"), Qt::LeftButton);
        QTest::mouseClick(control<QWidget>(*about, "lblDisclaimer"), Qt::LeftButton);
    }
    // Three clicks per round over two rounds give six addresses, kept in click order: mail, web
    // site, then social page.
    ASSERT_EQ(catcher.opened.size(), 6u);
    for (int round = 0; round < 2; ++round) {
        const QUrl mail = catcher.opened[round * 3];
        EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(mail.path(), QStringLiteral("help@vm.test"));
        EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  QStringLiteral("(Informazioni - Assistenza Selvane )"));
        EXPECT_EQ(catcher.opened[round * 3 + 1], QUrl(QStringLiteral("http://www.velmora.example")));
        EXPECT_EQ(catcher.opened[round * 3 + 2],
                  QUrl(QStringLiteral("https://social.example/@velmora")));
    }
    EXPECT_TRUE(about->isVisible());
}

// A press that leaves the label before release opens nothing.
TEST_F(AboutWindowTest, LinkPressReleasedOutsideOpensNothing)
{
    UrlCatcher catcher;
    frmAbout *about = openAbout();
    ASSERT_NE(about, nullptr);
    auto *link = control<QWidget>(*about, "Label1");
    // The press is at (5, 5) inside the label and the release at (-20, -20) outside it, so no
    // click completes.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(catcher.opened.empty());
}

// A channel that is open with nothing recorded yet: a measurement on it
// runs until it is stopped.
class QuietChannel : public NoRecording {
public:
    // Returning 0 bytes on every read means no data ever arrives, so a started measurement keeps
    // running until stopped.
    uint32_t channelGetData(uint32_t, void *, uint32_t) override { return 0; }
};

// Esc belongs to the window it is typed in: in the About window it closes
// that window, and the measurement in the main window goes on, even while
// the main window still counts as the active one (as it does here: the
// offscreen platform's activation lags, as a desktop's may).
TEST(AboutWindowOverAMeasurement, EscClosesTheAboutWindowOnly)
{
    // A separate window over QuietChannel, started with CmdStart, gives a measurement that stays
    // running while the About window opens and closes.
    QuietChannel audio;
    fPitchDetector window(audio);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    control<QPushButton>(window, "CmdStart")->click();
    ASSERT_TRUE(window.measurementCycle().measuring());

    // Each round opens a fresh About window, focuses one control there and sends Esc to it. The
    // measurement must still run afterwards, with CmdStart still disabled.
    for (const char *focus : {"cmdOK", "Text1", "cmdSysInfo"}) {
        SCOPED_TRACE(focus);
        window.mnuAbout()->trigger();
        QPointer<frmAbout> about = window.findChild<frmAbout *>();
        ASSERT_TRUE(about);
        about->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        control<QWidget>(*about, focus)->setFocus();
        QTest::keyClick(control<QWidget>(*about, focus), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(about.isNull());
        EXPECT_TRUE(window.measurementCycle().measuring());
        EXPECT_FALSE(control<QPushButton>(window, "CmdStart")->isEnabled());
    }
}

} // namespace
} // namespace selvane::test


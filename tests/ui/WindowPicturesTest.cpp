// Renders the windows and checks pixels that prove the pictures are in
// place. The renders are kept as main_window*.png and about_window.png in
// the test's working folder for a look.
#include "WindowFixture.h"

#include "FormShape.h"
#include "PictureBox.h"
#include "Pictures.h"
#include "frmAbout.h"

#include <QAction>
#include <QImage>

#include <cstdlib>

namespace selvane::test {
namespace {

bool near(QColor actual, QColor expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

::testing::AssertionResult pixelIs(const QImage &image, QPoint at, QColor expected,
                                   int tolerance = 3)
{
    const QColor actual = image.pixelColor(at);
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << at.x() << ", " << at.y() << ") is " << actual.name().toStdString()
           << ", expected " << expected.name().toStdString();
}

QColor pictureColour(const char *fileName, QPoint at)
{
    return picture(fileName).toImage().pixelColor(at);
}

class WindowPictures : public MainWindowTest {
protected:
    QImage render(const char *fileName)
    {
        window.grab().save(QLatin1String(fileName));
        return window.centralWidget()->grab().toImage();
    }
};

// Client-area pixels (x, y) and the picture pixels they show. pictureVu's
// drawing area starts at (9, 89), pictureEdgewiseVU's at (16, 314).
TEST_F(WindowPictures, BackgroundDialAndBarShowAtTheirPlaces)
{
    showWindow();
    const QImage client = render("main_window.png");
    // The background at natural size, cut at the right and bottom.
    EXPECT_TRUE(pixelIs(client, {560, 405}, pictureColour("background.jpg", {560, 405})));
    EXPECT_TRUE(pixelIs(client, {2, 2}, pictureColour("background.jpg", {2, 2})));
    // The dial at the drawing area's corner, under the upright needle.
    EXPECT_TRUE(pixelIs(client, {9 + 20, 89 + 200}, pictureColour("vu_dial.png", {20, 200})));
    EXPECT_TRUE(pixelIs(client, {9 + 176, 89 + 100}, Qt::black)); // the needle at x = 2640 twips
    // The bar from dark blue to red; shapeVoid starts below it, out of view.
    EXPECT_TRUE(pixelIs(client, {16 + 5, 314 + 5}, pictureColour("edgewise.png", {5, 5})));
    EXPECT_TRUE(pixelIs(client, {16 + 292, 314 + 5}, pictureColour("edgewise.png", {292, 5})));
}

TEST_F(WindowPictures, ShapeVoidCoversTheBarWhenLaidOverIt)
{
    showWindow();
    FormShape *cover = window.shapeVoid();
    cover->setLeft(0);
    cover->setTop(0);
    cover->setWidthTwips(static_cast<float>(window.pictureEdgewiseVU()->widthTwips()));
    cover->setHeightTwips(static_cast<float>(window.pictureEdgewiseVU()->heightTwips()));
    cover->setLeft(cover->widthTwips() * 0.5f); // level 0.5: the left half shows
    const QImage client = render("main_window_meter.png");
    EXPECT_TRUE(pixelIs(client, {16 + 5, 314 + 5}, pictureColour("edgewise.png", {5, 5})));
    EXPECT_TRUE(pixelIs(client, {16 + 292, 314 + 5}, Qt::black));
}

// Badge pixel (110, 200) is blue on the 432 badge and inside the white
// window of the blank one; stretched to 79 × 87 inside the 1-px border of
// the image at (408, 272) it lands on (426, 307), under LblNo's place.
TEST_F(WindowPictures, BadgesShowStretchedAndStackUnderLblNo)
{
    showWindow();
    const QPoint spot(426, 307);
    window.setBadge432Visible(true);
    QImage client = render("main_window_432.png");
    EXPECT_TRUE(pixelIs(client, spot, pictureColour("badge432.png", {110, 200}), 24));
    EXPECT_TRUE(pixelIs(client, {408, 272}, Qt::black)); // the border

    window.setBadgeNo432Visible(true); // above Img432
    client = render("main_window_both.png");
    EXPECT_TRUE(pixelIs(client, spot, Qt::white, 8));

    window.setBadge432Visible(false);
    window.setNoLabelVisible(true);
    client = render("main_window_no432.png");
    const QColor face = window.palette().color(QPalette::Button);
    EXPECT_TRUE(pixelIs(client, {425, 305}, face)); // LblNo's own corner, opaque
}

TEST_F(WindowPictures, AboutWindowShowsCreditsOnBlackAndItsRule)
{
    showWindow();
    window.mnuAbout()->trigger();
    auto *about = window.findChild<frmAbout *>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    const QImage image = about->grab().toImage();
    image.save(QStringLiteral("about_window.png"));
    // Text1 spans (40, 88) to (393, 249); its lower right is below the text.
    EXPECT_TRUE(pixelIs(image, {380, 240}, Qt::black));
    EXPECT_TRUE(pixelIs(image, {100, 72}, QColor(128, 128, 128))); // Line1 at y = 1080 twips
    EXPECT_FALSE(pixelIs(image, {100, 70}, QColor(128, 128, 128)));

    int red = 0; // lblDisclaimer's caption, (160, 264) to (305, 289)
    for (int y = 264; y < 289; ++y)
        for (int x = 160; x < 305; ++x)
            red += near(image.pixelColor(x, y), QColor(255, 0, 0), 60);
    EXPECT_GT(red, 20);
}

} // namespace
} // namespace selvane::test

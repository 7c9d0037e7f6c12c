// The main window's fields as the user meets them: the device list's
// drop-down, and the settings fields under a locale with a decimal comma.
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

namespace selvane::test {
namespace {

TEST_F(MainWindowTest, TheDeviceListOpensBelowTheFieldInItsColours)
{
    window.addDevice("Line in", 0);
    window.addDevice("Monitor of Speakers", 1);
    window.selectDevice(1);
    showWindow();
    QComboBox *devices = window.comboDevice();
    devices->showPopup();
    QWidget *popup = devices->view()->window();
    ASSERT_TRUE(waitFor([&] { return popup->isVisible(); }));
    const int fieldBottom = devices->mapToGlobal(QPoint(0, devices->height())).y();
    // One pixel of overlap is tolerated where the popup meets the field's bottom edge.
    EXPECT_GE(popup->geometry().top(), fieldBottom - 1) << "not over the field";

    const QPalette colours = devices->view()->palette();
    EXPECT_EQ(colours.color(QPalette::Base), QColor(64, 64, 64));
    EXPECT_EQ(colours.color(QPalette::Text), QColor(255, 255, 128));
    // The list's background must equal the field's own, not only the fixed colour.
    EXPECT_EQ(colours.color(QPalette::Base), devices->palette().color(QPalette::Base));
    devices->hidePopup();
}

// A default device whose two inputs are both switched off.
class InputsOff : public NoRecording {
public:
    int recordGetDeviceInfo(uint32_t device, DeviceInfo *info) override
    {
        // Only device 0 exists: any higher number ends the device list.
        if (device > 0)
            return 0;
        *info = DeviceInfo{"Line in", "line", 3};
        return 1;
    }
    int recordInit(int) override { return 1; }
    const char *recordGetInputName(int input) override
    {
        // A null name past index 1 ends the list, which gives the two inputs counted below.
        return input == 0 ? "Front" : input == 1 ? "Rear" : nullptr;
    }
    uint32_t recordGetInput(int, float *volume) override
    {
        *volume = 0.5f;
        return 0x10000; // off
    }
    // A non-zero handle counts as a started recording.
    uint32_t recordStart(uint32_t, uint32_t, uint32_t, void *, void *) override { return 1; }
    int channelGetInfo(uint32_t, ChannelInfo *info) override
    {
        *info = ChannelInfo{};
        info->rate = 44100;
        return 1;
    }
};

TEST(WindowLists, InputsThatAreOffAreListedWithNoneSelected)
{
    InputsOff engine;
    fPitchDetector window(engine);
    ASSERT_TRUE(window.startUp(QCoreApplication::applicationDirPath().toStdString(), {}));
    EXPECT_EQ(window.comboInput()->count(), 2);
    EXPECT_EQ(window.comboInput()->currentIndex(), -1);
    // The input list has no current entry, while the device list still has its default.
    EXPECT_EQ(window.comboDevice()->currentIndex(), 0) << "the default device is chosen";
}

// The window reads numbers with the user's locale's separators.
class GermanWindow : public ::testing::Test {
protected:
    // The C locale restored on teardown is the one the test main sets for every test.
    GermanWindow() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanWindow() override { QLocale::setDefault(QLocale::c()); }

    NoRecording audio;
    fPitchDetector window{audio};
};

TEST_F(GermanWindow, SettingsFieldsTakeTheDecimalComma)
{
    struct Case {
        const char *text;
        bool red;
        float seconds; // captureSeconds afterwards
    };
    // Under German rules "1.000" reads as 1000, with the dot as a group separator. "0,5" parses
    // yet is marked red. Each red entry leaves captureSeconds at the last accepted value, 1000,
    // until "20" is accepted.
    const Case lengths[] = {{"2,5", false, 2.5f},   {"1.000", false, 1000.0f},
                            {"0,5", true, 1000.0f}, {"2.5", true, 1000.0f},
                            {"2,5,5", true, 1000.0f}, {"20", false, 20.0f}};
    QLineEdit *textSec = window.textSec();
    for (const Case &c : lengths) {
        textSec->setText(QLatin1String(c.text));
        EXPECT_EQ(textSec->palette().color(QPalette::Text) == QColor(255, 0, 0), c.red) << c.text;
        EXPECT_EQ(window.detectorState().captureSeconds, c.seconds) << c.text;
    }

    QLineEdit *scale = window.textBinLevelScale();
    // The scale field shows the same red marking as the length field: "0,05" and "x" are marked
    // red, while "1,5" is not.
    for (auto [text, red] : {std::pair{"1,5", false}, std::pair{"0,05", true}, std::pair{"x", true}}) {
        scale->setText(QLatin1String(text));
        EXPECT_EQ(scale->palette().color(QPalette::Text) == QColor(255, 0, 0), red) << text;
    }
}

} // namespace
} // namespace selvane::test

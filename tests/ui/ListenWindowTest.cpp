// File › "Listen at 432 Hz" in the real window over a private sound server:
// it starts and stops the live retuning, shows its state in the hint's
// place while it listens, and a measurement of the real output's monitor
// meanwhile shows 432.
#include "LiveWindow.h"

#include "ListenAudio.h"
#include "ListenMenuItem.h"
#include "ListenServer.h"
#include "ModalAnswerer.h"
#include "VirtualOutput.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include <unistd.h>

#include <cmath>

namespace selvane::test {
namespace {

using listentest::ListenServer;

bool hasVirtualOutput(ListenServer &server) { return server.hasSink(listen::kVirtualSinkName); }

// Starts listening from the window's menu item; whether it came to listen
// (bounded).
bool startListening(LiveWindow &live)
{
    live.window.listenItem()->action()->trigger();
    return QTest::qWaitFor([&] { return live.window.listenItem()->toggle().listening(); }, 30000);
}

TEST(ListenWindow, TheCheckItemStartsAndStopsListening)
{
    ListenServer server;
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server));
    QAction *item = live.window.listenItem()->action();
    ASSERT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());

    ListenToggle &toggle = live.window.listenItem()->toggle();
    item->trigger(); // started in the background; the window goes on
    EXPECT_TRUE(item->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle.listening(); }, 30000));
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(hasVirtualOutput(server));
    auto *hint = control<QLabel>(live.window, "Label4");
    auto *indicator = control<QLabel>(live.window, "labelListen");
    EXPECT_FALSE(indicator->isHidden());
    // Nothing plays: the tuning is assumed.
    EXPECT_EQ(indicator->text(),
              QStringLiteral("Listening at 432 Hz: 440.0 assumed \u2192 432 Hz, \u221231.8 c"));

    item->trigger();
    EXPECT_FALSE(item->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toggle.busy(); }, 30000));
    EXPECT_FALSE(hasVirtualOutput(server));
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(), QStringLiteral("Listening at 432 Hz ended"));
}

TEST(ListenWindow, MeasuringTheRealOutputMeanwhileShows432)
{
    ListenServer server;
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server));
    ListenToggle &toggle = live.window.listenItem()->toggle();
    ASSERT_TRUE(startListening(live));
    listentest::StreamPlayer player(listen::kVirtualSinkName, listentest::sine(440.0, 1.0));

    auto *devices = control<QComboBox>(live.window, "comboDevice");
    const QString monitorName = QStringLiteral("Monitor of Null Output"); // the real output's
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices->findText(monitorName) >= 0; }, 30000))
        << devices->count();
    const int monitor = devices->findText(monitorName);
    pickDevice(devices, monitor);
    // Measured, glided to 432, and the engine's six seconds before Start
    // filled with the retuned tone.
    for (int waited = 0; waited < 30000 && !(toggle.status().measured &&
                                             std::abs(toggle.status().shiftCents + 31.77) < 0.05);
         waited += 50)
        QTest::qWait(50);
    ASSERT_TRUE(toggle.status().measured);
    listentest::StreamRecorder settled("out.monitor");
    ASSERT_TRUE(settled.waitFor(6.0, std::chrono::seconds(20)));

    ASSERT_TRUE(live.measure("2"));
    EXPECT_TRUE(live.shows("Img432")) << live.frequencyText().toStdString();
    EXPECT_TRUE(hasVirtualOutput(server));
}

// While listening the indicator follows the status, gives way to a note,
// and warns of dropouts (here the sound server stalls for a moment).
TEST(ListenWindow, TheIndicatorFollowsTheTuningAndWarnsOfDropouts)
{
    ListenServer server;
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server));
    ListenToggle &toggle = live.window.listenItem()->toggle();
    ASSERT_TRUE(startListening(live));
    listentest::StreamPlayer player(listen::kVirtualSinkName, listentest::sine(440.0, 1.0));
    auto *indicator = control<QLabel>(live.window, "labelListen");
    const QPalette plain = indicator->palette();

    const QString measured = QStringLiteral(" \u2192 432 Hz, \u2212");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return toggle.status().measured && indicator->text().contains(measured) &&
                   !indicator->text().contains(QStringLiteral("assumed"));
        },
        30000))
        << indicator->text().toStdString();
    EXPECT_TRUE(indicator->text().startsWith(QStringLiteral("Listening at 432 Hz: 4")));
    EXPECT_FALSE(indicator->isHidden())
        << control<QLabel>(live.window, "Label4")->text().toStdString();

    live.window.showNote("A note"); // as the window's own notes come
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->isHidden(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !indicator->isHidden(); }, 30000));

    for (int stall = 0; stall < 10 && toggle.status().underruns == 0; ++stall) {
        server.suspend(); // the server stalls for a moment
        QTest::qWait(600);
        server.resume();
        (void)QTest::qWaitFor([&] { return toggle.status().underruns > 0; }, 2000);
    }
    ASSERT_GT(toggle.status().underruns, 0u);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return indicator->text().contains(QStringLiteral(" dropout")); }, 20000))
        << indicator->text().toStdString();
    EXPECT_NE(indicator->palette().color(QPalette::WindowText),
              plain.color(QPalette::WindowText));
}

// The real output stops taking sound (the server suspends it) while a
// player goes on into the virtual one: nothing comes out, and the
// indicator warns of it until the output plays again.
TEST(ListenWindow, TheIndicatorWarnsWhileNoSoundComesOut)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    LiveWindow live;
    ASSERT_TRUE(live.start());
    ListenToggle &toggle = live.window.listenItem()->toggle();
    live.window.listenItem()->action()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle.listening(); }, 10000));
    listentest::StreamPlayer player(listen::kVirtualSinkName, listentest::sine(440.0, 1.0));
    auto *indicator = control<QLabel>(live.window, "labelListen");
    const QPalette plain = indicator->palette();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle.status().measured; }, 30000))
        << indicator->text().toStdString();
    const QString warning = QString::fromUtf8(listen::kSilentOutputWarning);
    ASSERT_FALSE(indicator->text().contains(warning));

    ASSERT_TRUE(server.pactl({"suspend-sink", "out", "1"})) << server.error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->text().contains(warning); }, 30000))
        << indicator->text().toStdString();
    EXPECT_EQ(indicator->text(), QStringLiteral("Listening at 432 Hz: ") + warning);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_NE(indicator->palette().color(QPalette::WindowText),
              plain.color(QPalette::WindowText));

    ASSERT_TRUE(server.pactl({"suspend-sink", "out", "0"})) << server.error();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !indicator->text().contains(warning); }, 30000))
        << indicator->text().toStdString();
}

// An output left by a listening whose process has gone (no process has
// an id that high) is put back first, and the window says so.
TEST(ListenWindow, WhatAnEarlierListeningLeftIsPutBack)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ASSERT_TRUE(server.loadModule("module-null-sink",
                                  "sink_name=selvane_432 sink_properties=selvane.listen.pid=2147483646"));
    LiveWindow live;
    ASSERT_TRUE(live.start());
    ASSERT_TRUE(startListening(live));
    auto *hint = control<QLabel>(live.window, "Label4");
    EXPECT_EQ(hint->text(), QStringLiteral("Put back what an earlier listening left"));
    EXPECT_EQ(server.sinkProperty(listen::kVirtualSinkName, listen::kOwnerProperty),
              std::to_string(getpid()));
}

TEST(ListenWindow, AFailureIsToldAndTheItemStaysUnchecked)
{
    ListenServer server;
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server));
    // Another program's output by that name: Selvane will not take it over.
    ASSERT_TRUE(server.loadModule("module-null-sink", "sink_name=selvane_432"));
    ModalAnswerer answerer(QMessageBox::Ok);
    live.window.listenItem()->action()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.boxes().empty(); }, 30000));
    EXPECT_FALSE(live.window.listenItem()->action()->isChecked());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(
        answerer.boxes().front().text,
        "Cannot listen at 432 Hz: an output named selvane_432 exists that Selvane did not make");
}

} // namespace
} // namespace selvane::test

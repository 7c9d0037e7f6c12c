#pragma once

// The program as a user runs it: the real window started up over the real
// engine file next to the test program, bound through the real binding.
#include "WindowFixture.h"

#include "AudioEngine.h"
#include "EmbeddedEngineFile.h"
#include "FormTimer.h"
#include "ProgramFolder.h"
#include "PulseServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace selvane::test {

inline std::string sineSource(const std::string &name, int hz)
{
    return "module-sine-source source_name=" + name + " rate=44100 frequency=" + std::to_string(hz);
}

// The user's pick of entry `index` in a device list.
inline void pickDevice(QComboBox *devices, int index)
{
    devices->setCurrentIndex(index);
    emit devices->activated(index);
}

// A feed for LiveWindow::measure that keeps the pipe source `pipe` playing
// `audio` over and over, a quarter second a call, in order.
inline std::function<void()> pipeFeed(selvane::testing::PulseServer &server, std::string pipe,
                                      std::vector<int16_t> audio)
{
    return [&server, pipe = std::move(pipe), audio = std::move(audio),
            position = size_t{0}]() mutable {
        const size_t block = std::min<size_t>(11025, audio.size() - position);
        server.writeToPipe(pipe, std::span(audio).subspan(position, block));
        position = (position + block) % audio.size();
    };
}

// Spins the event loop until `timer` has ticked `count` times more, so
// whatever those ticks would change has had its chance.
inline bool waitForTicks(FormTimer *timer, int count, int limitMs = 20000)
{
    QSignalSpy ticks(timer, &FormTimer::tick);
    return waitFor([&] { return ticks.size() >= count; }, limitMs);
}

// A started, shown window over the engine next to the test program.
class LiveWindow {
public:
    LiveWindow() : engine(programFolder()), window(engine) {}

    bool start()
    {
        if (!window.startUp(programFolder(), embeddedEngineFile()))
            return false;
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Starts the window over a private server that runs, with
    // `defaultSource` (unless empty) made the server's default first.
    ::testing::AssertionResult startOver(selvane::testing::PulseServer &server,
                                         const std::string &defaultSource = {})
    {
        if (!server.running())
            return ::testing::AssertionFailure() << server.error();
        if (!defaultSource.empty() && !server.setDefaultSource(defaultSource))
            return ::testing::AssertionFailure() << "no default " << defaultSource << ": "
                                                 << server.error();
        if (!start())
            return ::testing::AssertionFailure() << "the window did not start";
        return ::testing::AssertionSuccess();
    }

    // Types the length into textSec, presses Start and waits (bounded) for
    // the verdict, calling `feed` while it waits.
    bool measure(const char *seconds, const std::function<void()> &feed = {},
                 int limitMs = 60000)
    {
        control<QLineEdit>(window, "textSec")->setText(QLatin1String(seconds));
        QTest::mouseClick(control<QPushButton>(window, "CmdStart"), Qt::LeftButton);
        for (int waited = 0; waited < limitMs && window.timer1()->isEnabled(); waited += 50) {
            if (feed)
                feed();
            QTest::qWait(50);
        }
        return !window.timer1()->isEnabled();
    }

    QString frequencyText() { return control<QLabel>(window, "labelFreq")->text(); }
    bool shows(const char *name) { return !control<QWidget>(window, name)->isHidden(); }

    AudioEngine engine;
    fPitchDetector window;
};

} // namespace selvane::test

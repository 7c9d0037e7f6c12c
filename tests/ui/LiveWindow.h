#pragma once

// The program as a user runs it: the real window started up over the real
// engine file next to the test program, bound through the real binding.
#include "WindowFixture.h"

#include "AudioEngine.h"
#include "EmbeddedEngineFile.h"
#include "FormTimer.h"
#include "ProgramFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <string>

namespace selvane::test {

inline std::string sineSource(const std::string &name, int hz)
{
    return "module-sine-source source_name=" + name + " rate=44100 frequency=" + std::to_string(hz);
}

// Spins the event loop until `timer` has ticked `count` times more, so
// whatever those ticks would change has had its chance.
inline bool waitForTicks(FormTimer *timer, int count, int limitMs = 5000)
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

    // Types the length into textSec, presses Start and waits (bounded) for
    // the verdict, calling `feed` while it waits.
    bool measure(const char *seconds, const std::function<void()> &feed = {},
                 int limitMs = 20000)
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

/*
 * Starts the window program: the arguments are parsed before Qt is created, then the engine and
 * window are built, started up from the program's folder and shown, and any paths from the command
 * line are checked at once.
 */
#include "AudioEngine.h"
#include "BuildSettings.h"
#include "EmbeddedEngineFile.h"
#include "ProgramFolder.h"
#include "WindowCommandLine.h"
#include "fPitchDetector.h"

#include <QApplication>

#include <iostream>

int main(int argc, char *argv[])
{
    const auto parsed = selvane::parseWindowArguments(argc, argv, std::cout, std::cerr);
    // An int from parsing ends the run with that status, before any window exists.
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromUtf8(selvane::build::kAppId));
    // Bound from the program's own folder at the first call, after start-up
    // has put the engine file there.
    selvane::AudioEngine engine;
    engine.setLoadFailureHook(selvane::reportStartupFailureAndExit);
    selvane::fPitchDetector window(engine);
    if (!window.startUp(selvane::programFolder(), selvane::embeddedEngineFile()))
        return 1;
    window.show();
    const auto &paths = std::get<selvane::WindowArguments>(parsed).paths;
    if (!paths.empty())
        window.checkFiles(paths);
    return app.exec();
}

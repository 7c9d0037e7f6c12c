#include "AudioEngine.h"
#include "BuildSettings.h"
#include "EmbeddedEngineFile.h"
#include "InformationOptions.h"
#include "ProgramFolder.h"
#include "fPitchDetector.h"

#include <QApplication>

#include <iostream>

int main(int argc, char *argv[])
{
    if (const auto status = selvane::answerInformationOptions(argc, argv, std::cout))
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
    return app.exec();
}

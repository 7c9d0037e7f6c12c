#include "fPitchDetector.h"

#include <QApplication>

namespace {

// Until the engine binding is wired in, there is no recording channel: every
// buffer query fails, so a measurement waits without progress.
class NoRecording : public selvane::MeasurementAudio {
public:
    uint32_t channelGetData(uint32_t, void *, uint32_t) override { return 0xFFFFFFFF; }
    uint64_t channelSeconds2Bytes(uint32_t, double) override { return 0; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    NoRecording audio;
    selvane::fPitchDetector window(audio);
    window.show();
    return app.exec();
}

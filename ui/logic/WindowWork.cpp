#include "WindowWork.h"

namespace selvane {

Work workUnderWay(bool measuring, bool checkingFiles, bool retuning)
{
    if (measuring)
        return Work::Measuring;
    if (checkingFiles)
        return Work::CheckingFiles;
    return retuning ? Work::Retuning : Work::None;
}

std::optional<std::string> refusal(Work work, Request request)
{
    // Listening plays the computer's output retuned; it shares nothing with
    // the window's work, so it runs beside any of it.
    if (request == Request::Listen)
        return std::nullopt;
    switch (work) {
    case Work::None:
        return std::nullopt;
    case Work::CheckingFiles:
        return "Still checking files: Esc cancels";
    case Work::Retuning:
        return "Still retuning files: Esc cancels";
    case Work::Measuring:
        break;
    }
    switch (request) {
    case Request::CheckFiles:
        return "Stop the measurement to check files";
    case Request::Retune:
        return "Stop the measurement to retune files";
    default:
        return "Already measuring: Esc stops";
    }
}

} // namespace selvane

/*
 * Formats analysis results as single output lines: masked paths, failure lines and the verdict
 * label.
 */
#include "OutcomeText.h"

namespace selvane::analysis {

std::string printablePath(const std::filesystem::path &path)
{
    std::string text = path.string();
    // Only bytes below 0x20 and 0x7f change; bytes from 0x80 up, as in UTF-8 names, stay.
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text;
}

std::string failureLine(const std::filesystem::path &path, const Failure &failure)
{
    std::string line = printablePath(path) + ": " + std::string(reasonKeyword(failure.reason));
    if (!failure.detail.empty())
        line += ": " + failure.detail;
    return line;
}

const char *verdictLabel(bool verdict432)
{
    return verdict432 ? "432" : "No432";
}

} // namespace selvane::analysis

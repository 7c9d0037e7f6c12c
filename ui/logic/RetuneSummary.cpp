/*
 * Turns a RetuneSummary into the window's text: a count heading, the written lines, then the
 * failures, with each list capped by addLines.
 */
#include "RetuneSummary.h"

namespace selvane {
namespace {

void addLines(std::string &text, const std::vector<std::string> &lines, size_t listed)
{
    for (size_t i = 0; i < lines.size() && i < listed; ++i)
        text += "\n" + lines[i];
    // With 5 lines and listed 3, three lines are added, then "… and 2 more".
    if (lines.size() > listed)
        text += "\n… and " + std::to_string(lines.size() - listed) + " more";
}

} // namespace

std::string retuneSummaryText(const RetuneSummary &summary, size_t listed)
{
    const size_t files = summary.writtenLines.size() + summary.failures.size();
    std::string text;
    // With nothing written, only the failures follow the heading; zero files gives the heading
    // alone.
    if (summary.writtenLines.empty()) {
        text = files == 1 ? "The file was not retuned:" : "No file was retuned:";
    } else {
        text = "Retuned " + std::to_string(summary.writtenLines.size()) + " of " +
               std::to_string(files) + (files == 1 ? " file:" : " files:");
        addLines(text, summary.writtenLines, listed);
        if (!summary.failures.empty())
            text += "\n\nNot retuned:";
    }
    addLines(text, summary.failures, listed);
    return text;
}

} // namespace selvane

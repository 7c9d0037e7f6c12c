// The summary that ends a retuning from the window: what was written where,
// then what was not and why, each list cut to a dozen lines with the rest
// counted.
#include "RetuneSummary.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

// Builds `written` lines of the form "wN.flac → /out/wN.flac" and `failed` failures, both numbered
// from 0.
RetuneSummary summaryOf(int written, int failed)
{
    RetuneSummary summary;
    for (int i = 0; i < written; ++i)
        summary.writtenLines.push_back("w" + std::to_string(i) + ".flac → /out/w" +
                                       std::to_string(i) + ".flac");
    for (int i = 0; i < failed; ++i)
        summary.failures.push_back("f" + std::to_string(i) + ".flac: silent, nothing to retune");
    return summary;
}

TEST(RetuneSummaryText, TellsWhatWasWrittenWhereThenWhatWasNot)
{
    // The heading counts written out of written plus failed. One written file is singular, a
    // single failure reads "The file", several failures "No file", and a mixed result adds a blank
    // line before "Not retuned:".
    const struct {
        int written, failed;
        const char *text;
    } cases[] = {
        {1, 0, "Retuned 1 of 1 file:\nw0.flac → /out/w0.flac"},
        {0, 1, "The file was not retuned:\nf0.flac: silent, nothing to retune"},
        {0, 2, "No file was retuned:\nf0.flac: silent, nothing to retune\n"
               "f1.flac: silent, nothing to retune"},
        {2, 1, "Retuned 2 of 3 files:\nw0.flac → /out/w0.flac\nw1.flac → /out/w1.flac\n\n"
               "Not retuned:\nf0.flac: silent, nothing to retune"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(retuneSummaryText(summaryOf(c.written, c.failed), 12), c.text);
}

TEST(RetuneSummaryText, LongListsAreCutWithACountOfTheRest)
{
    const std::string text = retuneSummaryText(summaryOf(15, 14), 12);
    // rfind at position 0 holds only when the text begins with this heading: 15 of 15 plus 14.
    EXPECT_EQ(text.rfind("Retuned 15 of 29 files:\n", 0), 0u) << text;
    // With a limit of 12 the written list stops at w11 and counts the other 15 − 12 = 3.
    EXPECT_NE(text.find("w11.flac → /out/w11.flac\n… and 3 more\n\nNot retuned:\n"),
              std::string::npos) << text;
    EXPECT_EQ(text.find("w12.flac"), std::string::npos) << text;
    // The failures are cut the same way: f0 to f11 shown, 14 − 12 = 2 counted.
    EXPECT_NE(text.find("f11.flac: silent, nothing to retune\n… and 2 more"), std::string::npos)
        << text;
    // A limit of 29 covers both lists, so nothing is cut.
    EXPECT_EQ(retuneSummaryText(summaryOf(15, 14), 29).find("… and"), std::string::npos);
}

} // namespace
} // namespace selvane

// The keywords a retuning's failures and left-out files go by: what the text
// and JSON outputs show and what scripts match, so each stays as it is.

#include "OutputPlan.h"
#include "RetuneFailure.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace selvane;
using retune::RetuneFailureReason;

namespace {

// Pairs a reason with the exact keyword that text and JSON outputs must show for it.
struct KeywordCase {
    RetuneFailureReason reason;
    const char *keyword;
};

// Every reason, in the enum's order.
constexpr KeywordCase kKeywords[] = {
    {RetuneFailureReason::Missing, "missing"},
    {RetuneFailureReason::Unreadable, "unreadable"},
    {RetuneFailureReason::NotAudio, "not audio"},
    {RetuneFailureReason::NoAudioStream, "no audio stream"},
    {RetuneFailureReason::UnsupportedCodec, "unsupported codec"},
    {RetuneFailureReason::CorruptStream, "corrupt stream"},
    {RetuneFailureReason::Empty, "empty"},
    {RetuneFailureReason::AnalysisFailed, "analysis failed"},
    {RetuneFailureReason::NoReliableTuning, "no reliable tuning"},
    {RetuneFailureReason::Exists, "exists"},
    {RetuneFailureReason::OverwritesTheInput, "would overwrite the input"},
    {RetuneFailureReason::OverwritesAnotherInput, "would overwrite an input"},
    {RetuneFailureReason::OutputTaken, "output taken"},
    {RetuneFailureReason::UnknownOutputFormat, "unknown output format"},
    {RetuneFailureReason::VideoOutOfStep, "video out of step"},
    {RetuneFailureReason::CannotEncode, "cannot encode"},
    {RetuneFailureReason::CannotRetune, "cannot retune"},
    {RetuneFailureReason::CannotWrite, "cannot write"},
    {RetuneFailureReason::CannotReadOutput, "cannot read the output"},
    {RetuneFailureReason::OutOfMemory, "out of memory"},
    {RetuneFailureReason::Failed, "failed"},
    {RetuneFailureReason::Interrupted, "interrupted"},
};

TEST(RetuneFailureKeywords, EachReasonHasItsOwnKeywordAsTheOutputsShowIt)
{
    // The table holds every reason once: Interrupted is the enum's last.
    ASSERT_EQ(std::size(kKeywords), static_cast<size_t>(RetuneFailureReason::Interrupted) + 1);
    // Keywords seen so far; insert reports false for a repeat, so two reasons sharing one keyword
    // fail the test.
    std::set<std::string> seen;
    for (size_t i = 0; i < std::size(kKeywords); ++i) {
        const KeywordCase &c = kKeywords[i];
        // Each entry's index must equal its reason's value, so a reordered or skipped enum member
        // fails here rather than passing silently.
        ASSERT_EQ(static_cast<size_t>(c.reason), i) << c.keyword;
        const std::string keyword(retune::reasonKeyword(c.reason));
        EXPECT_EQ(keyword, c.keyword);
        EXPECT_FALSE(keyword.empty()) << i;
        EXPECT_TRUE(seen.insert(keyword).second) << keyword << " names two reasons";
    }
}

// A decoding or analysis failure reads as selvane-analyze names it; one
// stopped on request is the interrupted work, as every other stop is.
TEST(RetuneFailureKeywords, AnalysisFailuresKeepTheAnalysisKeyword)
{
    using analysis::FailureReason;
    // These eight analysis reasons each have a retune reason of the same name. Converting one must
    // keep both the keyword and the detail, so both programs report a file's decoding trouble with
    // the same words.
    for (FailureReason reason :
         {FailureReason::Missing, FailureReason::Unreadable, FailureReason::NotAudio,
          FailureReason::NoAudioStream, FailureReason::UnsupportedCodec,
          FailureReason::CorruptStream, FailureReason::Empty, FailureReason::AnalysisFailed}) {
        const retune::RetuneFailure failure = retune::fromAnalysis({reason, "the detail"});
        EXPECT_EQ(retune::reasonKeyword(failure.reason), analysis::reasonKeyword(reason));
        EXPECT_EQ(failure.detail, "the detail");
    }
    const retune::RetuneFailure stopped =
        retune::fromAnalysis({FailureReason::Cancelled, "stopped before the end"});
    EXPECT_EQ(stopped.reason, RetuneFailureReason::Interrupted);
    EXPECT_EQ(stopped.detail, "");
}

TEST(RetuneFailureKeywords, LeftOutReasonsHaveTheirOwnKeywords)
{
    using retune::LeftOutReason;
    // Left-out files have an enum of their own, with a separate reasonKeyword overload whose
    // keywords are also fixed text.
    const std::pair<LeftOutReason, const char *> cases[] = {
        {LeftOutReason::InsideTheOutputFolder, "inside the output folder"},
        {LeftOutReason::AnEarlierOutput, "an earlier output"},
        {LeftOutReason::TaggedAsRetuned, "tagged as retuned"},
    };
    for (const auto &[reason, keyword] : cases)
        EXPECT_EQ(retune::reasonKeyword(reason), keyword);
}

} // namespace

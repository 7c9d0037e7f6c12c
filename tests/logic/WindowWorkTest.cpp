// What the main window lets begin while it works, and the notes that say
// why not: every request against every kind of work.
#include "WindowWork.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

// A null note marks a request allowed to begin. The notes below are compared by text, not by
// pointer.
constexpr const char *kAllowed = nullptr;
constexpr const char *kCheckingFiles = "Still checking files: Esc cancels";
constexpr const char *kRetuning = "Still retuning files: Esc cancels";

// All 16 pairs of the four kinds of work and the four requests. Listen is allowed under any work,
// and idle allows everything. Checking and retuning each give one note for every other request,
// while measuring words each refusal by the request.
const struct {
    Work work;
    Request request;
    const char *refusal; // kAllowed: it may begin
} kCases[] = {
    {Work::None, Request::CheckFiles, kAllowed},
    {Work::None, Request::Start, kAllowed},
    {Work::None, Request::Retune, kAllowed},
    {Work::None, Request::Listen, kAllowed},

    {Work::Measuring, Request::CheckFiles, "Stop the measurement to check files"},
    {Work::Measuring, Request::Start, "Already measuring: Esc stops"},
    {Work::Measuring, Request::Retune, "Stop the measurement to retune files"},
    {Work::Measuring, Request::Listen, kAllowed},

    {Work::CheckingFiles, Request::CheckFiles, kCheckingFiles},
    {Work::CheckingFiles, Request::Start, kCheckingFiles},
    {Work::CheckingFiles, Request::Retune, kCheckingFiles},
    {Work::CheckingFiles, Request::Listen, kAllowed},

    {Work::Retuning, Request::CheckFiles, kRetuning},
    {Work::Retuning, Request::Start, kRetuning},
    {Work::Retuning, Request::Retune, kRetuning},
    {Work::Retuning, Request::Listen, kAllowed},
};

TEST(WindowWork, EachRequestIsRefusedWhileOtherWorkRunsWithTheNoteThatSaysWhy)
{
    for (const auto &c : kCases) {
        SCOPED_TRACE(::testing::Message() << "work " << static_cast<int>(c.work) << ", request "
                                          << static_cast<int>(c.request));
        // nullopt means allowed; otherwise the note explains the refusal.
        const std::optional<std::string> refused = refusal(c.work, c.request);
        if (c.refusal == kAllowed)
            EXPECT_EQ(refused, std::nullopt);
        else
            EXPECT_EQ(refused, std::optional<std::string>(c.refusal));
    }
}

TEST(WindowWork, TheWorkUnderWayComesFromWhatThePartsSay)
{
    // Each row is the three flags from the parts and the single Work they should yield.
    const struct {
        bool measuring, checkingFiles, retuning;
        Work work;
    } cases[] = {
        {false, false, false, Work::None},
        {true, false, false, Work::Measuring},
        {false, true, false, Work::CheckingFiles},
        {false, false, true, Work::Retuning},
        {true, true, true, Work::Measuring}, // never together; the first counts
        {false, true, true, Work::CheckingFiles},
    };
    for (const auto &c : cases)
        EXPECT_EQ(workUnderWay(c.measuring, c.checkingFiles, c.retuning), c.work)
            << c.measuring << c.checkingFiles << c.retuning;
}

} // namespace
} // namespace selvane

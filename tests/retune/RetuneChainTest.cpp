// A failure downstream of the decoder (the conversion, the stretch, the
// encoder, the output) is the work's own, never the input's corruption.

#include "AudioRetuning.h"
#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

// Writing into a descriptor open for reading only fails once the encoder's
// first bytes go out, in the middle of the chain.
TEST(RetuneChain, AFailureOfTheOutputIsNotTheInputs)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 438.5, 3.0);
    const auto target = folder / "out.wav";
    { std::ofstream(target).put('\0'); }
    const int readOnly = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    for (const auto method : {retune::RetuneMethod::Resample, retune::RetuneMethod::KeepTempo}) {
        retune::RetuneSettings settings;
        settings.pitchRatio = 432.0 / 438.5;
        settings.method = method;
        const auto failure = retune::writeRetuned(input, readOnly, target, settings, "note");
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->reason, retune::RetuneFailureReason::CorruptStream) << failure->detail;
        EXPECT_EQ(failure->detail.find("decoding"), std::string::npos) << failure->detail;
    }
    ::close(readOnly);
}

} // namespace

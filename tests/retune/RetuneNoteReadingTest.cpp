// Telling selvane-retune's outputs by the note they carry, in every format
// that keeps tags, from the container's header alone.

#include "RetunedFile.h"

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace selvane;
using namespace selvane::retunetest;
using selvane::retune::carriesRetuneNote;
namespace fs = std::filesystem;

namespace {

// One output format per case: the extension names both the input "song.<ext>" and the expected
// output "song.432.<ext>", and encoding holds the codec options ffmpeg uses to make the input.
struct NoteCase {
    const char *extension;
    std::vector<std::string> encoding; // ffmpeg's options for the input
};

// Gives gtest the extension as the case's printed name instead of a byte dump of the struct.
void PrintTo(const NoteCase &c, std::ostream *out)
{
    *out << c.extension;
}

class NoteInOutputs : public testing::TestWithParam<NoteCase> {};

// The input is checked first and must not count as carrying the note, even though it has a comment
// and a title of its own; only the retuned output may carry it.
TEST_P(NoteInOutputs, OutputCarriesItAndTheInputDoesNot)
{
    const NoteCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto wav = writeSine(folder / "sine.wav", 438.5, 1.0);
    const auto input = folder / (std::string("song.") + c.extension);
    std::vector<std::string> options = c.encoding;
    // A comment of the user's own: in WAV the note goes after it.
    options.insert(options.end(), {"-metadata", "comment=Recorded live", "-metadata",
                                   "title=Morning Song"});
    testaudio::convertWithFfmpeg(wav, input, options);
    EXPECT_FALSE(carriesRetuneNote(input));

    const auto run = runRetune({"--resample", "--from", "438.5", input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The output name the program picks when no -o is given: ".432" goes between the stem and the
    // extension.
    const auto output = folder / (std::string("song.432.") + c.extension);
    // On failure, probe's dump shows which tags the output actually has.
    EXPECT_TRUE(carriesRetuneNote(output)) << probe(output).dump();
}

// Nine containers, each test named after its extension.
INSTANTIATE_TEST_SUITE_P(
    Formats, NoteInOutputs,
    testing::Values(NoteCase{"flac", {"-c:a", "flac"}},
                    NoteCase{"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
                    NoteCase{"wav", {"-c:a", "pcm_s16le"}},
                    NoteCase{"ogg", {"-c:a", "libvorbis"}},
                    NoteCase{"opus", {"-c:a", "libopus"}},
                    NoteCase{"m4a", {"-c:a", "aac"}},
                    NoteCase{"aiff", {"-c:a", "pcm_s16be"}},
                    NoteCase{"mka", {"-c:a", "flac"}},
                    NoteCase{"wv", {"-c:a", "wavpack"}}),
    [](const auto &info) { return std::string(info.param.extension); });

// A note is known by its RETUNED key, not by the program's name appearing in other tag text; text
// that is not audio and a missing file both count as having no note rather than failing.
TEST(RetuneNote, OnlyTheNoteItselfCounts)
{
    testaudio::TempFolder folder;
    const auto wav = writeSine(folder / "sine.wav", 438.5, 0.5);
    const auto mentioned = folder / "mentioned.wav";
    testaudio::convertWithFfmpeg(wav, mentioned,
                                 {"-metadata", "comment=to retune later by selvane-retune"});
    EXPECT_FALSE(carriesRetuneNote(mentioned));

    // A RETUNED tag written by another tool counts: the key is the mark.
    const auto byHand = folder / "by-hand.flac";
    testaudio::convertWithFfmpeg(wav, byHand, {"-metadata", "RETUNED=yes"});
    EXPECT_TRUE(carriesRetuneNote(byHand));

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is checked.
    std::ofstream(folder / "text.flac") << "not audio at all";
    EXPECT_FALSE(carriesRetuneNote(folder / "text.flac"));
    EXPECT_FALSE(carriesRetuneNote(folder / "missing.flac"));
}

} // namespace

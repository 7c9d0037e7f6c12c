// Tags and cover art in the containers whose players look for them in one
// place only: MP4's iTunes atoms (moov/udta/meta/ilst, not QuickTime's mdta
// keys, which ffprobe shows alike), Ogg's METADATA_BLOCK_PICTURE, MP4's covr.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// The uint8_t cast stops bytes of 0x80 and above from sign-extending, e.g. bytes 00 00 01 0C give
// 268; bytes.at throws past the end.
uint32_t bigEndian(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// type holds the four type bytes; begin and end bound the contents after the 8-byte header.
struct Atom {
    std::string type;
    size_t begin, end; // the atom's contents
};

// The atoms in [begin, end) of an MP4 file.
std::vector<Atom> atomsIn(const std::string &bytes, size_t begin, size_t end)
{
    std::vector<Atom> atoms;
    // Each atom opens with a 32-bit size that counts its 8-byte header, then four type bytes; the
    // loop stops once fewer than 8 bytes remain.
    for (size_t at = begin; at + 8 <= end;) {
        const size_t size = bigEndian(bytes, at);
        // A size below 8 or one running past `end` throws, so a malformed layout fails the test
        // instead of looping or reading out of range.
        if (size < 8 || at + size > end)
            throw std::runtime_error("a broken atom at " + std::to_string(at));
        // For example, an atom at 100 of size 24 has contents [108, 124), and the next atom starts
        // at 124.
        atoms.push_back({bytes.substr(at + 4, 4), at + 8, at + size});
        at += size;
    }
    return atoms;
}

// Returns the first child of `type`, throwing when there is none, so a missing atom fails the test
// with its name.
Atom child(const std::string &bytes, const Atom &parent, const std::string &type)
{
    // meta is a full atom: four bytes of version and flags before its children.
    const size_t begin = parent.begin + (parent.type == "meta" ? 4 : 0);
    for (const Atom &atom : atomsIn(bytes, begin, parent.end))
        if (atom.type == type)
            return atom;
    throw std::runtime_error("no " + type + " in " + parent.type);
}

// What moov/udta/meta says: its handler type ("mdir" for iTunes atoms,
// "mdta" for QuickTime keys), whether it has a keys atom, and each ilst
// entry's type with the payload of its data atom.
struct ItunesMetadata {
    std::string handler;
    bool keys = false;
    std::map<std::string, std::string> items;
};

ItunesMetadata itunesMetadata(const fs::path &path)
{
    const std::string bytes = fileBytes(path);
    // A pseudo-atom spanning the whole file lets child look up the top-level moov like any other
    // child.
    const Atom file{"", 0, bytes.size()};
    // Only the moov/udta/meta path is searched, so a meta placed anywhere else counts as missing.
    const Atom meta = child(bytes, child(bytes, child(bytes, file, "moov"), "udta"), "meta");
    const Atom hdlr = child(bytes, meta, "hdlr");
    const Atom ilst = child(bytes, meta, "ilst");
    ItunesMetadata metadata;
    metadata.handler = bytes.substr(hdlr.begin + 8, 4); // after version, flags, pre-defined
    // Scans meta's children after its 4 version and flag bytes, as child does, looking for a keys
    // atom.
    for (const Atom &atom : atomsIn(bytes, meta.begin + 4, meta.end))
        metadata.keys = metadata.keys || atom.type == "keys";
    for (const Atom &item : atomsIn(bytes, ilst.begin, ilst.end)) {
        const Atom data = child(bytes, item, "data");
        // A data atom's contents start with 4 bytes of type and 4 of locale; the rest is the
        // payload. A repeated item type keeps the last payload.
        metadata.items[item.type] = bytes.substr(data.begin + 8, data.end - data.begin - 8);
    }
    return metadata;
}

// Each name is split into two literals because a hex escape goes on while hex digits follow, and
// A, a and c would be read into the escape.
const std::string kTitleAtom = "\xA9nam",
                  kArtistAtom = "\xA9"
                                "ART",
                  kAlbumAtom = "\xA9"
                               "alb",
                  kCommentAtom = "\xA9"
                                 "cmt";

// Writes one frame of a 48x32 test pattern, in the format given by the extension (jpg or png).
fs::path makeCover(const fs::path &path)
{
    const auto made = testaudio::runProgram({SELVANE_FFMPEG, "-v", "error", "-f", "lavfi", "-i",
                                             "testsrc=s=48x32", "-frames:v", "1", path.string()});
    if (made.status != 0)
        throw std::runtime_error("ffmpeg cannot make " + path.string() + ": " + made.err);
    return path;
}

// Four tags passed to ffmpeg as -metadata key=value pairs.
const std::vector<std::string> kTags = {"-metadata",    "title=Morning Song", "-metadata",
                                        "artist=Ana B", "-metadata",          "album=Dawn",
                                        "-metadata",    "comment=first take"};

TEST(Mp4Tags, AreWrittenAsItunesAtomsWithTheNoteInTheComment)
{
    testaudio::TempFolder folder;
    const auto cover = makeCover(folder / "cover.jpg");
    const auto input = folder / "song.m4a";
    // The cover is stream-copied as an attached picture, so its bytes can later be compared with
    // the covr payload.
    std::vector<std::string> options = {
        "-i",   cover.string(),   "-map",         "0",    "-map", "1", "-c:v",
        "copy", "-disposition:v", "attached_pic", "-c:a", "aac"};
    options.insert(options.end(), kTags.begin(), kTags.end());
    testaudio::convertWithFfmpeg(writeSine(folder / "sine.wav", 438.5, 2.0), input, options);
    // The precondition checks that the input really holds a title item in ilst.
    ASSERT_EQ(itunesMetadata(input).items.count(kTitleAtom), 1u);

    // Without --resample the tempo is kept, as the expected comment says.
    const auto run = runRetune({"--from", "438.5", input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const ItunesMetadata out = itunesMetadata(folder / "song.432.m4a");
    EXPECT_EQ(out.handler, "mdir");
    EXPECT_FALSE(out.keys);
    EXPECT_EQ(out.items.at(kTitleAtom), "Morning Song");
    EXPECT_EQ(out.items.at(kArtistAtom), "Ana B");
    EXPECT_EQ(out.items.at(kAlbumAtom), "Dawn");
    // The retune note is appended to the existing comment after "; ".
    EXPECT_EQ(out.items.at(kCommentAtom),
              "first take; A4 438.50 Hz to 432.00 Hz, tempo kept, by selvane-retune");
    // The covr payload must equal the cover file byte for byte, so the picture was not re-encoded.
    EXPECT_EQ(out.items.at("covr"), fileBytes(cover));
}

TEST(Mp4Tags, TagsWithoutAnAtomAreNamedInANote)
{
    testaudio::TempFolder folder;
    const auto input = folder / "song.flac";
    testaudio::convertWithFfmpeg(writeSine(folder / "sine.wav", 438.5, 2.0), input,
                                 {"-metadata", "title=Morning Song", "-metadata", "MOOD=calm"});
    const auto output = folder / "song.m4a";
    const auto run =
        runRetune({"--resample", "--from", "438.5", "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("song.flac: note: the tag MOOD is not copied: MP4 has no field for it"),
              std::string::npos)
        << run.err;
    // The title still arrives even though the other tag is dropped with a note.
    EXPECT_EQ(itunesMetadata(output).items.at(kTitleAtom), "Morning Song");
}

// A FLAC picture block, base64, as Vorbis comments carry it: made here
// byte by byte, apart from the program's own writing of it.
std::string vorbisPicture(const std::string &picture, const std::string &mime)
{
    // Every number is written as 32 bits big-endian: picture type, MIME length and text,
    // description length, four dimensions, then data length and data.
    std::string block;
    auto number = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            block += static_cast<char>(value >> shift & 0xFF);
    };
    number(3); // front cover
    number(static_cast<uint32_t>(mime.size()));
    block += mime;
    number(0); // no description
    for (int i = 0; i < 4; ++i)
        number(0); // width, height, depth, colours: unknown
    number(static_cast<uint32_t>(picture.size()));
    block += picture;

    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(block[i])); };
    // Each three bytes become four digits; a final single byte 0x4D gives group 0x4D0000, digits T
    // and Q, then "==".
    for (size_t i = 0; i < block.size(); i += 3) {
        const size_t left = block.size() - i;
        const uint32_t group =
            byte(i) << 16 | (left > 1 ? byte(i + 1) << 8 : 0) | (left > 2 ? byte(i + 2) : 0);
        text += kDigits[group >> 18 & 0x3F];
        text += kDigits[group >> 12 & 0x3F];
        text += left > 1 ? kDigits[group >> 6 & 0x3F] : '=';
        text += left > 2 ? kDigits[group & 0x3F] : '=';
    }
    return text;
}

struct CoverCase {
    const char *input;  // extension of the input
    const char *cover;  // extension of its picture
    const char *output; // extension of the output
};

// PrintTo lets gtest show a failing case as e.g. flac/png -> ogg instead of raw bytes.
void PrintTo(const CoverCase &c, std::ostream *out)
{
    *out << c.input << "/" << c.cover << " -> " << c.output;
}

class Covers : public testing::TestWithParam<CoverCase> {};

// --resample: attached pictures are no video whose picture would drift.
TEST_P(Covers, AreCopiedIntoEveryContainerThatCarriesThem)
{
    const CoverCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto cover = makeCover(folder / (std::string("cover.") + c.cover));
    const auto input = folder / (std::string("in.") + c.input);
    const std::string kind = c.input;
    std::vector<std::string> options;
    // An Ogg input carries the picture as a tag built by vorbisPicture, with its MIME type taken
    // from the cover's extension; every other input gets it as an attached-picture video stream.
    if (kind == "ogg")
        options = {"-c:a", "libvorbis", "-metadata:s:a:0",
                   "METADATA_BLOCK_PICTURE=" +
                       vorbisPicture(fileBytes(cover),
                                     std::string("image/") +
                                         (std::string(c.cover) == "jpg" ? "jpeg" : "png"))};
    else
        options = {"-i",   cover.string(), "-map",           "0",           "-map", "1",
                   "-c:v", "copy",         "-disposition:v", "attached_pic"};
    options.insert(options.end(), {"-metadata", "title=Morning Song"});
    testaudio::convertWithFfmpeg(writeSine(folder / "sine.wav", 438.5, 2.0), input, options);
    const auto output = folder / (std::string("out.") + c.output);

    const auto run =
        runRetune({"--resample", "--from", "438.5", "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // No "note" may appear in stderr, since each of these outputs is expected to carry the cover.
    EXPECT_EQ(run.err.find("note"), std::string::npos) << run.err;
    const auto picture = folder / (std::string("picture.") + c.cover);
    // Stream-copying the output's video through image2 writes the picture's bytes out unchanged,
    // so they can be compared with the original.
    const auto copied =
        testaudio::runProgram({SELVANE_FFMPEG, "-v", "error", "-i", output.string(), "-map", "0:v",
                               "-c", "copy", "-f", "image2", picture.string()});
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(fileBytes(picture), fileBytes(cover));
}

INSTANTIATE_TEST_SUITE_P(
    Containers, Covers,
    testing::Values(CoverCase{"flac", "png", "ogg"}, CoverCase{"flac", "png", "opus"},
                    CoverCase{"flac", "jpg", "m4a"}, CoverCase{"ogg", "png", "m4a"},
                    CoverCase{"ogg", "jpg", "ogg"}, CoverCase{"m4a", "jpg", "oga"},
                    CoverCase{"m4a", "png", "mp3"}, CoverCase{"ogg", "png", "aiff"},
                    CoverCase{"flac", "jpg", "mka"}),
    [](const auto &info) {
        // Test names such as flac_png_to_ogg.
        return std::string(info.param.input) + "_" + info.param.cover + "_to_" + info.param.output;
    });

TEST(Covers, WavSaysItCannotCarryOne)
{
    testaudio::TempFolder folder;
    const auto cover = makeCover(folder / "cover.png");
    const auto input = folder / "in.flac";
    testaudio::convertWithFfmpeg(writeSine(folder / "sine.wav", 438.5, 2.0), input,
                                 {"-i", cover.string(), "-map", "0", "-map", "1", "-c:v", "copy",
                                  "-disposition:v", "attached_pic"});
    // The output extension alone selects WAV, which is expected to report that the cover is not
    // copied.
    const auto run = runRetune(
        {"--resample", "--from", "438.5", "-o", (folder / "out.wav").string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.err.find("in.flac: note: the cover picture (png) is not copied: .wav files cannot "
                     "carry it"),
        std::string::npos)
        << run.err;
}

} // namespace

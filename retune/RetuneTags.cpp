/*
 * Moves tags from an input to a retuned output through FFmpeg dictionaries and records the
 * retuning in them. copyTags merges the container's and audio stream's tags and removes keys tied
 * to the old file. It then places the note by container: appended to the comment for WAV and MP4,
 * otherwise as a RETUNED tag. It returns messages about what the output cannot hold. retuneNote
 * builds the note text, and tagWritingOptions supplies the muxer flags that make AIFF and ADTS
 * write ID3.
 */
#include "RetuneTags.h"

#include "PictureBlock.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace selvane::retune {
namespace {

// Keys that describe the old file's container or encoder, not the music
// (Matroska's DURATION is the old stream's); and cover pictures, which are
// written from the picture streams.
constexpr const char *kNotCopiedKeys[] = {"encoder",           "major_brand",  "minor_version",
                                          "compatible_brands", "handler_name", "vendor_id",
                                          "iTunSMPB",          "DURATION",     kVorbisPictureKey};

// The keys FFmpeg's MP4 muxer writes as iTunes atoms (©nam, ©ART, ...);
// it drops any other.
constexpr const char *kMp4Keys[] = {
    "title",    "artist",           "album_artist", "composer",      "album",
    "date",     "comment",          "genre",        "copyright",     "grouping",
    "lyrics",   "description",      "synopsis",     "show",          "episode_id",
    "network",  "keywords",         "episode_sort", "season_number", "media_type",
    "hd_video", "gapless_playback", "compilation",  "track",         "disc",
    "tmpo"};

// Matches the muxer's short name exactly and case-sensitively against each candidate.
bool named(const AVOutputFormat &muxer, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (std::strcmp(muxer.name, name) == 0)
            return true;
    return false;
}

bool isMp4(const AVOutputFormat &muxer)
{
    return named(muxer, {"mp4", "ipod", "mov"});
}

// Case-insensitive, so "Title" or "TRACK" counts as an MP4 field.
bool isMp4Key(const char *key)
{
    for (const char *known : kMp4Keys)
        if (strcasecmp(known, key) == 0)
            return true;
    return false;
}

// Names the tags MP4 drops; empty when it keeps them all.
std::string uncarriedNote(const AVDictionary *tags)
{
    std::string keys;
    int count = 0;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this walks the whole
    // dictionary. Tags {title, mood, label} give "the tags mood, label are not copied: ...".
    for (const AVDictionaryEntry *tag = nullptr;
         (tag = av_dict_get(tags, "", tag, AV_DICT_IGNORE_SUFFIX));)
        if (!isMp4Key(tag->key))
            keys += (count++ > 0 ? ", " : "") + std::string(tag->key);
    if (count == 0)
        return {};
    return count == 1 ? "the tag " + keys + " is not copied: MP4 has no field for it"
                      : "the tags " + keys + " are not copied: MP4 has no field for them";
}

} // namespace

std::string retuneNote(double fromHz, double toHz, bool tempoKept)
{
    // %.2f keeps the two decimals that endsWithNote's pattern requires; snprintf truncates rather
    // than overflows if the numbers are huge.
    char text[128];
    std::snprintf(text, sizeof text, "A4 %.2f Hz to %.2f Hz, %s, by selvane-retune", fromHz, toHz,
                  tempoKept ? "tempo kept" : "resampled");
    return text;
}

std::vector<std::string> copyTags(const AVFormatContext &input, const AVStream &inputStream,
                                  AVFormatContext &output, AVStream &outputStream,
                                  const std::string &note)
{
    const AVOutputFormat &muxer = *output.oformat;
    // Returns before any dictionary is built, so nothing, including the note, reaches a W64
    // output.
    if (named(muxer, {"w64"}))
        return {"W64 files carry no tags: the tags and the note of the retuning are not written"};

    AVDictionary *tags = nullptr;
    // The container's tags go in first; AV_DICT_DONT_OVERWRITE then adds only stream keys it
    // lacks, so the container wins on a clash.
    av_dict_copy(&tags, input.metadata, 0);
    av_dict_copy(&tags, inputStream.metadata, AV_DICT_DONT_OVERWRITE);
    // Setting a null value deletes the key when present and does nothing otherwise.
    for (const char *key : kNotCopiedKeys)
        av_dict_set(&tags, key, nullptr, 0);
    // Drops a RETUNED tag from an earlier retuning, so only the note set below can name this one.
    av_dict_set(&tags, kRetuneTagKey, nullptr, 0);

    std::vector<std::string> notes;
    if (named(muxer, {"wav"}) || isMp4(muxer)) {
        const AVDictionaryEntry *comment = av_dict_get(tags, "comment", nullptr, 0);
        // An existing comment "live take" becomes "live take; A4 ...", keeping the note last where
        // endsWithNote looks.
        const std::string text = comment ? std::string(comment->value) + "; " + note : note;
        av_dict_set(&tags, "comment", text.c_str(), 0);
        if (isMp4(muxer)) {
            // MP4 tells the language with the track, not among the tags.
            if (const AVDictionaryEntry *language = av_dict_get(tags, "language", nullptr, 0))
                av_dict_set(&outputStream.metadata, "language", language->value, 0);
            // Removed from the file-level tags whether or not it was present, so it is not
            // reported as dropped below.
            av_dict_set(&tags, "language", nullptr, 0);
            // Runs after the comment and language are handled, so only keys the MP4 muxer would
            // discard are named.
            if (std::string dropped = uncarriedNote(tags); !dropped.empty())
                notes.push_back(dropped);
        }
    } else {
        av_dict_set(&tags, kRetuneTagKey, note.c_str(), 0);
    }
    // Ogg keeps its comments with the stream, the other containers with the file.
    av_dict_copy(&output.metadata, tags, 0);
    // Ogg and Opus receive the tags on the audio stream too, since their comments live there.
    if (named(muxer, {"ogg", "opus"}))
        av_dict_copy(&outputStream.metadata, tags, 0);
    // The output dictionaries hold their own copies, so the working dictionary is freed here.
    av_dict_free(&tags);
    return notes;
}

AVDictionary *tagWritingOptions(const AVOutputFormat &muxer)
{
    AVDictionary *options = nullptr;
    // Returns null for every other muxer; the caller frees a non-null result.
    if (named(muxer, {"aiff", "adts"}))
        av_dict_set(&options, "write_id3v2", "1", 0);
    return options;
}

} // namespace selvane::retune

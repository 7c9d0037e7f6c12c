#include "RetuneTags.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace selvane::retune {
namespace {

// Keys that describe the old file's container or encoder, not the music.
constexpr const char *kContainerKeys[] = {"encoder", "major_brand", "minor_version",
                                          "compatible_brands", "handler_name", "vendor_id"};

} // namespace

std::string retuneNote(double fromHz, double toHz, bool tempoKept)
{
    char text[128];
    std::snprintf(text, sizeof text, "A4 %.2f Hz to %.2f Hz, %s, by selvane-retune", fromHz, toHz,
                  tempoKept ? "tempo kept" : "resampled");
    return text;
}

void copyTags(const AVFormatContext &input, const AVStream &inputStream, AVFormatContext &output,
              AVStream &outputStream, const std::string &note)
{
    AVDictionary *tags = nullptr;
    av_dict_copy(&tags, input.metadata, 0);
    av_dict_copy(&tags, inputStream.metadata, AV_DICT_DONT_OVERWRITE);
    for (const char *key : kContainerKeys)
        av_dict_set(&tags, key, nullptr, 0);
    av_dict_set(&tags, kRetuneTagKey, nullptr, 0);

    if (std::strcmp(output.oformat->name, "wav") == 0) {
        const AVDictionaryEntry *comment = av_dict_get(tags, "comment", nullptr, 0);
        const std::string text = comment ? std::string(comment->value) + "; " + note : note;
        av_dict_set(&tags, "comment", text.c_str(), 0);
    } else {
        av_dict_set(&tags, kRetuneTagKey, note.c_str(), 0);
    }
    // Ogg keeps its comments with the stream, the other containers with the file.
    av_dict_copy(&output.metadata, tags, 0);
    if (std::strcmp(output.oformat->name, "ogg") == 0 || std::strcmp(output.oformat->name, "opus") == 0)
        av_dict_copy(&outputStream.metadata, tags, 0);
    av_dict_free(&tags);
}

AVDictionary *tagWritingOptions(const AVOutputFormat &muxer)
{
    AVDictionary *options = nullptr;
    const std::string name = muxer.name;
    if (name == "mp4" || name == "ipod" || name == "mov")
        av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    // AIFF's own fields hold a title, an author, a comment; an ID3v2 chunk holds the rest.
    if (name == "aiff")
        av_dict_set(&options, "write_id3v2", "1", 0);
    return options;
}

} // namespace selvane::retune

/*
 * Tells whether a file already holds the note selvane-retune writes. It opens the file through the
 * analysis library's byte source and media input and reads only container metadata. It checks the
 * container's tags, then each stream's, for either a RETUNED key or a comment whose end matches
 * retuneNote's format. A file that fails to open counts as carrying no note.
 */
#include "RetunedFile.h"

#include "RetuneTags.h"

#include "ByteSource.h"
#include "MediaInput.h"

#include <regex>

namespace selvane::retune {
namespace {

// The comment ends with the note retuneNote() writes.
bool endsWithNote(const char *comment)
{
    // The `$` anchors the match at the end of the comment, so a note followed by more text does
    // not count; the two-decimal figures mirror retuneNote's %.2f.
    static const std::regex note(
        R"(A4 [0-9]+\.[0-9]{2} Hz to [0-9]+\.[0-9]{2} Hz, (tempo kept|resampled), by selvane-retune$)");
    return std::regex_search(comment, note);
}

bool hasNote(const AVDictionary *tags)
{
    if (av_dict_get(tags, kRetuneTagKey, nullptr, 0))
        return true;
    const AVDictionaryEntry *comment = av_dict_get(tags, "comment", nullptr, 0);
    return comment && endsWithNote(comment->value);
}

} // namespace

bool carriesRetuneNote(const std::filesystem::path &file)
{
    auto bytes = analysis::FileByteSource::open(file);
    // Any open or probe failure reads as "no note" rather than an error.
    if (!std::holds_alternative<std::unique_ptr<analysis::FileByteSource>>(bytes))
        return false;
    auto opened = analysis::MediaInput::open(
        *std::get<std::unique_ptr<analysis::FileByteSource>>(bytes), file.filename().string());
    if (!std::holds_alternative<std::unique_ptr<analysis::MediaInput>>(opened))
        return false;
    const AVFormatContext &format = std::get<std::unique_ptr<analysis::MediaInput>>(opened)->format();
    if (hasNote(format.metadata))
        return true;
    // Streams are searched too, since Ogg and Opus outputs keep their tags on the stream.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (hasNote(format.streams[i]->metadata))
            return true;
    return false;
}

} // namespace selvane::retune

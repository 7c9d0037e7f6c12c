/*
 * Builds the picture file names: a stem reduced to plain ASCII and whole UTF-8 characters, then a
 * counter that keeps each name unique within the run, compared without letter case.
 */
#include "PlotNames.h"

#include <algorithm>

namespace selvane::cli {
namespace {

// Leaves room for ".tuning.png" and a counter within a file name's 255 bytes.
constexpr size_t kLongestStem = 200;

// ASCII only, whatever the locale.
bool isPlainCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == ' ' || c == '-' || c == '_' || c == '.';
}

// The length of the well-formed UTF-8 sequence of more than one byte at
// `at`, or 0.
size_t utf8Length(const std::string &text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // Lead bytes F0–F4 give 4, E0–EF give 3 and C2–DF give 2. Bytes from 80 to C1 give 0, as do
    // leads from F5 up, which the next check turns away. For example, "é" is C3 A9, of length 2.
    const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string lowerCase(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::string safeStem(const std::filesystem::path &input)
{
    const std::string name = input.filename().stem().string();
    std::string safe;
    for (size_t at = 0; at < name.size();) {
        const auto c = static_cast<unsigned char>(name[at]);
        size_t length = isPlainCharacter(c) ? 1 : utf8Length(name, at);
        // A byte that is not kept still adds one "_", hence at least 1. The loop stops before
        // passing 200 bytes and never cuts a character in two.
        if (safe.size() + std::max<size_t>(length, 1) > kLongestStem)
            break;
        if (length == 0) {
            safe += '_';
            length = 1;
        } else {
            safe.append(name, at, length);
        }
        at += length;
    }
    // Dots and spaces are trimmed at both ends: "..mix ." gives "mix", and "..." gives "audio".
    const size_t first = safe.find_first_not_of(". ");
    if (first == std::string::npos)
        return "audio";
    return safe.substr(first, safe.find_last_not_of(". ") - first + 1);
}

std::string PlotNames::next(const std::filesystem::path &input)
{
    const std::string stem = safeStem(input);
    std::string name = stem + ".tuning." + extension_;
    // insert fails on a name already given. "Song.flac" then "song.wav" give "Song.tuning.svg",
    // then "song-2.tuning.svg".
    for (int count = 2; !given_.insert(lowerCase(name)).second; ++count)
        name = stem + "-" + std::to_string(count) + ".tuning." + extension_;
    return name;
}

} // namespace selvane::cli

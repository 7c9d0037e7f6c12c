#pragma once

#include <filesystem>

namespace selvane::retune {

// Whether the file carries the note selvane-retune writes into its outputs:
// a RETUNED tag (in the container or a stream), or the note at the end of
// the comment, where WAV keeps it. Reads the container's header and tags
// only, no audio; a file that cannot be opened carries no note.
bool carriesRetuneNote(const std::filesystem::path &file);

} // namespace selvane::retune

#pragma once

#include <filesystem>
#include <string>

namespace selvane {

// Why a file or folder at `path` could have been changed by a user other
// than the one running the program and root, or empty when it could not.
// Links are resolved first, so what is judged is what a later open of the
// same path reaches. Refused:
// - the file (a regular file) or folder itself, when another user owns it
//   or its group or others may write it;
// - for a file, its folder when another user owns it or its group or others
//   may write into it, even with the sticky bit (a 1777 folder lets anyone
//   plant a file of a name that is not yet taken);
// - every folder above, on the same terms, except that a sticky folder
//   others may write into (/tmp) is safe above an entry owned by the user or
//   root, which no other user may rename or remove there.
std::string untrustedFileReason(const std::filesystem::path &path);
std::string untrustedFolderReason(const std::filesystem::path &folder);

} // namespace selvane

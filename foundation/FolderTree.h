#pragma once

#include <filesystem>

// Whole-folder operations of the settings folder's migration and reset.

// Deletes everything below `folder` and then the folder; write protection is lifted first. Failures are ignored.
void DeleteFolderTree(const std::filesystem::path& folder);

namespace foundation {

// Moves every entry of `from` into `to` (made when missing), replacing entries of the same name; a folder present
// on both sides is merged. Across file systems the entries are copied and then removed. 0 on success, else the
// errno of the first failure; entries moved before it stay moved.
int MoveFolderContent(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies every entry of `from` into `to` (made when missing), replacing files of the same name. 0 or an errno.
int CopyFolderContent(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace foundation

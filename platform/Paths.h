#pragma once

#include <filesystem>

namespace plat {

// The folder under which the layer keeps its per-user runtime files (named objects, sockets): the root folder
// when one is set, else $XDG_RUNTIME_DIR/talvik, else a private folder in the temporary directory. Created with
// mode 0700 on first use; empty when the folder exists but is not this user's alone (not a directory of ours, or
// open to others), so that named objects then fail instead of living where another user can reach them.
std::filesystem::path RuntimeFolder();
// A real directory (not a link) owned by this user and closed to everyone else.
bool IsPrivateFolder(const std::filesystem::path& folder);

// Redirects every per-user file of the layer below `root` (tests and portable installs); empty restores the
// defaults.
void SetRootFolder(const std::filesystem::path& root);
std::filesystem::path RootFolder();

// Creates `folder` and its missing parents with mode 0700.
bool CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace plat

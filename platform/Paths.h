#pragma once

#include <filesystem>

namespace plat {

// The folder under which the layer keeps its per-user runtime files (named objects, sockets): the root folder
// when one is set, else $XDG_RUNTIME_DIR/talvik, else a private folder in the temporary directory. Created with
// mode 0700 on first use.
std::filesystem::path RuntimeFolder();

// Redirects every per-user file of the layer below `root` (tests and portable installs); empty restores the
// defaults.
void SetRootFolder(const std::filesystem::path& root);
std::filesystem::path RootFolder();

// Creates `folder` and its missing parents with mode 0700.
bool CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace plat

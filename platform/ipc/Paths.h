#pragma once

#include <sys/types.h>

#include <filesystem>

#include "platform/kernel/UniqueFd.h"

namespace plat {

// The folder of the layer's per-user runtime files (named objects and their sockets), open: everything in it is
// created and opened relative to this descriptor (mkdirat, openat with O_NOFOLLOW), so that nobody can swap a path
// between a check and a use. It is "runtime" below the root folder when one is set; else "talvik" in
// $XDG_RUNTIME_DIR when that folder belongs to this process's effective user and is closed to everyone else (after
// su or sudo -E the variable still names another user's folder); else "runtime" in the layer's state folder
// (SpecialFolder PlatformState), never a predictable name in the shared temporary folder. Made with mode 0700 when
// missing. Invalid when the folder cannot be made or is not private (OpenPrivateFolderAt), so that named objects
// then fail rather than live where another user can reach them.
UniqueFd OpenRuntimeFolder();

// Opens the folder `name` in the open folder `parent`, making it with mode 0700 when missing. Invalid unless it is
// a directory, not a link, of this process's effective user that nobody else may use.
UniqueFd OpenPrivateFolderAt(int parent, const char* name);
// The same for the folder at `path`, which is never made here; only its last part must not be a link.
UniqueFd OpenPrivateFolder(const std::filesystem::path& path);
// The folder at `path` (never made here) when it belongs to this process's effective user and nobody else may
// write to it, as IsUsersOwnFolder tells, checked on the open descriptor; invalid otherwise.
UniqueFd OpenUsersOwnFolder(const std::filesystem::path& path);

// Whether `path` names a directory (links followed) of this process's effective user that nobody else may write
// to: a folder whose files this user may trust as their own.
bool IsUsersOwnFolder(const std::filesystem::path& path);

// Redirects every per-user file of the layer below `root` (tests and portable installs); empty restores the
// defaults.
void SetRootFolder(const std::filesystem::path& root);
std::filesystem::path RootFolder();

// Creates `folder` and its missing parents with exactly `mode` (whatever the umask); folders already there are left
// as they are.
bool CreateFolder(const std::filesystem::path& folder, mode_t mode);
// The same with mode 0700.
bool CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace plat

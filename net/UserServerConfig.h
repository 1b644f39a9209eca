#pragma once

#include <string>

#include "platform/kernel/UniqueFd.h"

// The server configuration of one user: where a program folder that this user may not write to leaves the
// configuration the user downloaded. It is "servers.config" in the folder of the program's short name in the user's
// configuration folder ($XDG_CONFIG_HOME), a private folder of this user.

namespace net {

inline constexpr const char* kServerConfigFileName = "servers.config";

// The program's folder in the user's configuration folder, open, both made with mode 0700 when missing; invalid
// when it cannot be made or is not this user's private folder.
plat::UniqueFd OpenUserConfigFolder();

// The user's saved configuration: only a file of this user in this user's own folder that nobody else may use is
// read, so that no other user can hand this one a configuration. False when there is none or it cannot be read.
bool ReadUserServerConfig(std::string& text);

}  // namespace net

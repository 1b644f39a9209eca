#pragma once

#include <filesystem>
#include <string_view>

namespace plat {

// The folder that the desktop's user-dirs.dirs text names under `key` (XDG_PICTURES_DIR, say): a line
// `key="$HOME/path"` or `key="/path"`, the last such line counting, as the desktop writes and reads them. Empty for
// no such line, a value outside quotes, a relative one or one with a backslash (whose escapes this reading does not
// take), and for "$HOME" without `home`.
std::filesystem::path ParseUserDirsEntry(std::string_view text, std::string_view key,
                                         const std::filesystem::path& home);

}  // namespace plat

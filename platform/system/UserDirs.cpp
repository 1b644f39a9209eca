/*
 * Reads one folder out of user-dirs.dirs text without running it as shell. ParseUserDirsEntry
 * walks the lines and ValueOf judges each, an empty path standing for no usable entry.
 */
#include "platform/system/UserDirs.h"

#include <string>

#include "foundation/vocabulary/AsciiText.h"

namespace plat {
namespace {

constexpr std::string_view kHome = "$HOME";

// The value of one line for `key`, or nothing.
std::filesystem::path ValueOf(std::string_view line, std::string_view key, const std::filesystem::path& home) {
    line = foundation::TrimAsciiBlanks(line);
    if (!line.starts_with(key) || line.substr(key.size()).find('=') != 0) {
        return {};
    }
    const std::string_view quoted = foundation::TrimAsciiBlanks(line.substr(key.size() + 1));
    // The length test stops a single quote mark from serving as both the opening and the closing
    // one.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return {};
    }
    const std::string_view value = quoted.substr(1, quoted.size() - 2);
    if (value.find_first_of("\\\"") != std::string_view::npos) {
        return {};
    }
    // A slash or the end must follow, so "$HOMEX/a" is not taken for the home folder.
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
        if (home.empty()) {
            return {};
        }
        const std::string_view rest = value.substr(kHome.size());
        // The slash is cut off because appending an absolute path would replace `home`:
        // "$HOME/Pics" with /home/u gives /home/u/Pics.
        return rest.size() <= 1 ? home : home / std::string(rest.substr(1));
    }
    return value.starts_with('/') ? std::filesystem::path(std::string(value)) : std::filesystem::path();
}

}  // namespace

std::filesystem::path ParseUserDirsEntry(std::string_view text, std::string_view key,
                                         const std::filesystem::path& home) {
    std::filesystem::path found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A later line replaces an earlier one only if it is usable; a malformed one leaves the
        // found folder standing.
        if (std::filesystem::path value = ValueOf(line, key, home); !value.empty()) {
            found = std::move(value);
        }
    }
    return found;
}

}  // namespace plat

/*
 * Turns a dropped URI list into local file paths. FilesOfUriList splits the list into lines,
 * LocalPath accepts file URIs of this host and cuts them down to the escaped path, and Unescaped
 * decodes that path. An entry that fails a step is skipped and the rest are still read. HostName
 * supplies a name to compare the URIs' host with.
 */
#include "platform/ui/UriList.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>

#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/TextConvert.h"

namespace plat::detail {
namespace {

constexpr std::string_view kScheme = "file:";
constexpr std::string_view kLocalHost = "localhost";

// The bytes an escaped path stands for; nothing for a broken escape or a null byte, escaped or not.
std::optional<std::string> Unescaped(std::string_view path) {
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            bytes.push_back(path[i]);
            continue;
        }
        // Both digits must lie within the path, so "%4" at its end is a broken escape. In "%20"
        // the digits 2 and 0 give 2 * 16 + 0 = 32, a space.
        const int high = i + 2 < path.size() ? foundation::HexDigitValue(path[i + 1]) : -1;
        const int low = high >= 0 ? foundation::HexDigitValue(path[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked after decoding, so "%00" is caught as well as a raw null.
    if (bytes.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return bytes;
}

// The escaped path of a file URI of this host: "file:/path", "file:///path" or "file://host/path".
std::optional<std::string_view> LocalPath(std::string_view uri, std::string_view host) {
    if (!foundation::StartsWithAsciiNoCase(uri, kScheme)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(kScheme.size());
    // Tested before decoding, so an escaped "%23" still stands for a '#' in a file name.
    if (rest.find_first_of("?#") != std::string_view::npos) {
        return std::nullopt;
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // Without a slash the whole rest is the host, and the empty path left over is refused
        // below.
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view authority = rest.substr(0, slash);
        if (!authority.empty() && !foundation::EqualsAsciiNoCase(authority, kLocalHost) &&
            !foundation::EqualsAsciiNoCase(authority, host)) {
            return std::nullopt;
        }
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') {
        return std::nullopt;
    }
    return rest;
}

}  // namespace

std::vector<std::wstring> FilesOfUriList(std::string_view list, std::string_view host) {
    std::vector<std::wstring> files;
    while (!list.empty()) {
        // A last line without a line feed runs to the end of the list.
        const std::size_t end = std::min(list.find('\n'), list.size());
        const std::string_view line = foundation::TrimAsciiBlanks(list.substr(0, end));
        // The clamp covers that last line, where end + 1 would pass the end of the list.
        list.remove_prefix(std::min(end + 1, list.size()));
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto escaped = LocalPath(line, host);
        const auto path = escaped ? Unescaped(*escaped) : std::nullopt;
        if (path && foundation::IsWellFormedUtf8(*path)) {
            files.push_back(Utf8ToWide(*path));
        }
    }
    return files;
}

std::string HostName() {
    std::array<char, 256> name{};
    // The last byte of the zeroed array is withheld from the call, so the name ends in a null even
    // if it is cut short.
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    return name.data();
}

}  // namespace plat::detail

/*
 * Describes the running system from the os-release files, uname and sysinfo. For the
 * distribution's name, ValueOf picks the line out of the file's text and Unquote cleans its value.
 * A file that cannot be read is just empty text, so the next candidate is tried.
 */
#include "platform/system/SystemDescription.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <fstream>
#include <iterator>

namespace plat {
namespace {

// A shell-style value: double or single quotes around it, backslash escapes inside double quotes.
std::string Unquote(std::string_view value) {
    std::string text;
    char quote = 0;
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        quote = value.front();
        value.remove_prefix(1);
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (quote != 0 && c == quote) {
            break;
        }
        // Escapes count in double quotes and outside quotes, not in single quotes: "A \"B\"" gives
        // A "B". A lone backslash at the end is kept.
        if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
            c = value[++i];
        }
        // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so
        // drop.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            text += c;
        }
    }
    return text;
}

std::string ValueOf(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The '=' must follow the key directly, so NAME does not match NAME_X=. The first match
        // ends the search, even with an empty value.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            return Unquote(line.substr(key.size() + 1));
        }
    }
    return {};
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string ParseOsReleaseName(std::string_view text) {
    std::string name = ValueOf(text, "PRETTY_NAME");
    return name.empty() ? ValueOf(text, "NAME") : name;
}

std::string GetDistributionName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (std::string name = ParseOsReleaseName(ReadFile(path)); !name.empty()) {
            return name;
        }
    }
    return {};
}

std::string GetKernelRelease() {
    utsname names{};
    return uname(&names) == 0 ? std::string(names.release) : std::string();
}

bool GetMemoryStatus(MemoryStatus& status) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0 || info.totalram == 0) {
        return false;
    }
    // sysinfo counts in blocks of mem_unit bytes; zero is taken as one, or the sizes would all
    // come out as zero.
    const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    status.totalPhysical = info.totalram * unit;
    status.availablePhysical = info.freeram * unit;
    status.totalVirtual = (info.totalram + info.totalswap) * unit;
    status.availableVirtual = (info.freeram + info.freeswap) * unit;
    // The division rounds down, so the load rounds up: 1000 units with 255 free give 100 - 25 =
    // 75.
    status.loadPercent = static_cast<unsigned>(100 - info.freeram * 100 / info.totalram);
    return true;
}

}  // namespace plat

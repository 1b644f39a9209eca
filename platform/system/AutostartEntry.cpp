/*
 * Turns a Run-style command line into a desktop entry in the autostart folder, or deletes that
 * entry. Writing splits the command into arguments, quotes each for the Exec line, escapes the
 * joined line as an entry value and hands the whole text to an atomic file write. Writing and
 * removing derive the path from the name in the same way, so a removal finds what a write made. No
 * state is kept between calls.
 */
#include "platform/system/AutostartEntry.h"

#include <filesystem>

#include "platform/system/Files.h"
#include "platform/system/SpecialFolders.h"

namespace plat::detail {
namespace {

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. Different names can
// share a file: "a b" and "a_b" both give "a_b.desktop".
std::string EntryFileName(std::string_view name) {
    std::string file;
    for (const char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        file += kept ? c : '_';
    }
    return file + ".desktop";
}

// One argument of the entry's Exec line: quoted when it holds a reserved character, with the quote, backquote,
// dollar and backslash escaped inside the quotes; "%" doubled, since single ones introduce field codes.
std::string QuoteExecArgument(const std::string& argument) {
    constexpr std::string_view kReserved = " \t\"'\\><~|&;$*?#()`";
    std::string quoted;
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    // Each character escaped above is also in kReserved, so a backslash escape always ends up
    // inside quotes. An empty argument needs the quotes to remain an argument at all.
    const bool needsQuotes = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    return needsQuotes ? '"' + quoted + '"' : quoted;
}

// The string-value escaping of desktop entries, applied over the quoting of the Exec line.
std::string EscapeEntryValue(const std::string& value) {
    // Must run after the quoting: one backslash in an argument is two after QuoteExecArgument and
    // four in the file.
    std::string escaped;
    for (const char c : value) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return escaped;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // Without the cast, UTF-8 bytes would be negative where char is signed and count as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

bool EntryPath(std::string_view name, bool create, std::filesystem::path* path) {
    std::filesystem::path folder;
    if (name.empty() || !GetSpecialFolderPath(SpecialFolder::Autostart, &folder, create)) {
        return false;
    }
    *path = folder / EntryFileName(name);
    return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty quoted argument, which is kept, from a mere run of blanks.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < commandLine.size() && commandLine[i] == '"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and toggle quoting.
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                } else {
                    quoted = !quoted;
                }
            } else {
                current.append(backslashes, '\\');
                // The loop's own increment would otherwise skip the character after the
                // backslashes.
                --i;
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else {
            current += c;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

bool WriteAutostartEntry(std::string_view name, std::string_view commandLine) {
    const std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty() || arguments.front().empty()) {
        return RemoveAutostartEntry(name);
    }
    std::filesystem::path path;
    // A line break would end the Exec value early. A refused command leaves an earlier entry as it
    // was.
    if (HasControlCharacter(commandLine) || !EntryPath(name, true, &path)) {
        return false;
    }
    std::string exec;
    for (const std::string& argument : arguments) {
        if (!exec.empty()) {
            exec += ' ';
        }
        exec += QuoteExecArgument(argument);
    }
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + path.stem().string() +
                              "\nExec=" + EscapeEntryValue(exec) + "\nX-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomically(path, entry);
}

bool RemoveAutostartEntry(std::string_view name) {
    std::filesystem::path path;
    if (!EntryPath(name, false, &path)) {
        return true;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    // Judged by what remains, so an entry that never existed counts as removed.
    return !std::filesystem::exists(path, error);
}

}  // namespace plat::detail

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

class CLogger;

namespace fuzz {

// What every fuzz target's process shares, made at its first use.

// The process's default logger: every line is formatted in full, as the program's log would take it, and dropped.
// The parsers log what they reject, and those lines are outside input too.
CLogger* Log();

// A private folder, made the platform layer's root (settings, registry, key files), below $TMPDIR; removed when the
// process ends normally.
const std::filesystem::path& Root();

// Writes `bytes` as the file `name` below Root() (an absolute path stands as it is), its folders made first and
// what was there replaced; gives its path.
std::filesystem::path WriteFile(const std::filesystem::path& name, std::span<const std::uint8_t> bytes);

// Ends the run as a finding: `what` was violated by the input shown in `detail`.
[[noreturn]] void Fail(const char* what, const std::string& detail);

}  // namespace fuzz

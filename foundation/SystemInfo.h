#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/SystemVersion.h"

// What the program knows about itself and the system it runs on.

// The short name that file, folder and object names are formed from.
const wchar_t* GetAppShortName();

// The system's version record (its size field is set here); false when it cannot be read.
bool GetOsVersionRtl(plat::OSVERSIONINFOEXW* info);
// Always false: this build runs natively, never under Wine.
bool IsRunningOnWine();
// Major × 10 + minor (Vista 60, 7 61, 10 100); 50 under Wine or when the version cannot be read. Computed once.
std::uint8_t GetWindowsVersionCode();
bool IsWindowsXPOrLater();
bool IsWindowsVistaOrLater();
bool IsWindows7OrLater();
bool IsWindows10OrLater();
// Whether the program runs as a 32-bit process on a 64-bit system; cached.
bool IsWow64();
// The installed Internet Explorer's major version; 0, the answer for a missing browser, since none exists here.
int GetInternetExplorerVersion();

// A version record: major, minor, build and revision, or empty when there is none.
using VersionRecord = std::vector<std::uint16_t>;

namespace foundation {

// The program's own version, taken from the build; its file and product versions are the same.
VersionRecord GetProgramVersion();
// "a.b", then with `withBuild` ".c" unless c is 0 and " build d" (1.2.3 build 45, 1.2 build 45); without it ".c"
// and ".d" as far as they are not 0 (1.2.3.4, 1.2.3, 1.2.0.4, 1.2). Empty for a record without four parts.
std::wstring FormatVersionText(const VersionRecord& version, bool withBuild);

}  // namespace foundation

// FormatVersionText of the program's version.
std::wstring GetModuleVersionString(bool withBuild);

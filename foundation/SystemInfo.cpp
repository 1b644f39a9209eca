/*
 * Answers questions about the system's version and the program's own. The system version is folded
 * into a one-byte code, kept after the first call, and the IsWindows functions compare against it.
 * The program version is parsed from the build's text into four numbers, which the formatter turns
 * into display text.
 */
#include "foundation/SystemInfo.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <charconv>
#include <string_view>

namespace {

constexpr std::uint8_t kFallbackVersionCode = 50;
constexpr std::size_t kVersionParts = 4;

std::uint8_t ReadWindowsVersionCode() {
    if (IsRunningOnWine()) {
        return kFallbackVersionCode;
    }
    plat::OSVERSIONINFOEXW info;
    if (!GetOsVersionRtl(&info)) {
        return kFallbackVersionCode;
    }
    // One byte holds results up to 255, which is major 25 with minor 5.
    return static_cast<std::uint8_t>(info.dwMajorVersion * 10 + info.dwMinorVersion);
}

// "1.2.3" → {1, 2, 3, 0}; parts the text leaves out are 0.
VersionRecord ParseVersion(std::string_view text) {
    VersionRecord version(kVersionParts, 0);
    for (std::size_t i = 0; i < kVersionParts && !text.empty(); ++i) {
        // from_chars leaves the 0 in place when it finds no digits or a number above 65535. Text
        // it cannot get past, as the "-x" of "1.2-x", stays in front until the loop has used up
        // its four rounds, giving 1, 2, 0, 0.
        const auto end = std::from_chars(text.data(), text.data() + text.size(), version[i]).ptr;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (!text.empty() && text.front() == '.') {
            text.remove_prefix(1);
        }
    }
    return version;
}

}  // namespace

const wchar_t* GetAppShortName() {
    return L"talvik";
}

bool GetOsVersionRtl(plat::OSVERSIONINFOEXW* info) {
    if (!info) {
        return false;
    }
    // The size field tells the system which form of the record it gets, so it must be set before
    // the call.
    info->dwOSVersionInfoSize = sizeof(plat::OSVERSIONINFOEXW);
    return plat::RtlGetVersion(info);
}

bool IsRunningOnWine() {
    return false;
}

std::uint8_t GetWindowsVersionCode() {
    static const std::uint8_t code = ReadWindowsVersionCode();
    return code;
}

bool IsWindowsXPOrLater() {
    // The fallback code 50 lies below the threshold of this and the three checks that follow, so
    // an unreadable version counts as older than XP.
    return GetWindowsVersionCode() > 50;
}

bool IsWindowsVistaOrLater() {
    return GetWindowsVersionCode() >= 60;
}

bool IsWindows7OrLater() {
    return GetWindowsVersionCode() > 60;
}

bool IsWindows10OrLater() {
    return GetWindowsVersionCode() >= 100;
}

bool IsWow64() {
    static const bool wow64 = [] {
        bool result = false;
        // A failed query counts as false, and that answer is kept for later calls as well.
        return plat::IsWow64Process(&result) && result;
    }();
    return wow64;
}

int GetInternetExplorerVersion() {
    return 0;
}

VersionRecord foundation::GetProgramVersion() {
    return ParseVersion(TALVIK_VERSION);
}

std::wstring foundation::FormatVersionText(const VersionRecord& version, bool withBuild) {
    if (version.size() != kVersionParts) {
        return {};
    }
    const std::uint16_t a = version[0], b = version[1], c = version[2], d = version[3];
    std::wstring text = fmt::format(L"{}.{}", a, b);
    if (withBuild) {
        if (c != 0) {
            text += fmt::format(L".{}", c);
        }
        return text + fmt::format(L" build {}", d);
    }
    if (c != 0 || d != 0) {
        text += fmt::format(L".{}", c);
        if (d != 0) {
            text += fmt::format(L".{}", d);
        }
    }
    return text;
}

std::wstring GetModuleVersionString(bool withBuild) {
    return foundation::FormatVersionText(foundation::GetProgramVersion(), withBuild);
}

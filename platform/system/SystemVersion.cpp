/*
 * Answers the program's version queries from fixed constants without asking the kernel; both
 * functions return false for a null pointer and write their result only on success.
 */
#include "platform/system/SystemVersion.h"

namespace plat {
namespace {

constexpr DWORD kMajor = 10;
constexpr DWORD kMinor = 0;
constexpr DWORD kBuild = 19045;

}  // namespace

bool RtlGetVersion(OSVERSIONINFOEXW* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
        return false;
    }
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    return true;
}

bool IsWow64Process(bool* wow64) {
    if (!wow64) {
        return false;
    }
    *wow64 = false;
    return true;
}

}  // namespace plat

#pragma once

#include "platform/kernel/Types.h"

namespace plat {

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
};

// The layer reports one fixed, current system version (10.0), so that every version test of the program takes
// its newest branch. Fails, as the system call does, unless the caller has set the record's size field.
bool RtlGetVersion(OSVERSIONINFOEXW* info);

// The program runs as a native process, never under a 32-bit emulation layer: `*wow64` is set false.
bool IsWow64Process(bool* wow64);

}  // namespace plat

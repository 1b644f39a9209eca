#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The distribution's name from an os-release file's text: PRETTY_NAME, else NAME; the value unquoted, its
// backslash escapes resolved, control characters dropped. Empty when the text names none.
std::string ParseOsReleaseName(std::string_view text);
// The running distribution's name (/etc/os-release, else /usr/lib/os-release); empty when neither names it.
std::string GetDistributionName();
// The kernel's release (uname); empty when unknown.
std::string GetKernelRelease();

// The memory of the machine as the problem reports tell it, in bytes: "virtual" is the memory and the swap.
struct MemoryStatus {
    unsigned loadPercent = 0;
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availableVirtual = 0;
};
bool GetMemoryStatus(MemoryStatus& status);

}  // namespace plat

#pragma once

#include <cstddef>
#include <span>

#include "platform/kernel/Types.h"

namespace plat::detail {

// What the layer needs of a HID report descriptor: the top-level usage (the usage page and usage before the first
// collection), whether input reports carry a report ID, and the size of the largest input report in bytes with
// its ID byte (one is counted for unnumbered reports too, as they are handed on with a 0 in front); 0 when the
// descriptor declares no input report. Sizes are limited to what hidraw delivers.
struct HidReportLayout {
    WORD usagePage = 0;
    WORD usage = 0;
    bool numbered = false;
    std::size_t inputReportBytes = 0;
};

// The largest report hidraw hands over, and so the largest a layout gives (with the ID byte).
constexpr std::size_t kMaxHidReportBytes = 16384;

// Reads any bytes: a truncated or malformed descriptor gives what its complete items declared.
HidReportLayout ParseHidReportDescriptor(std::span<const BYTE> descriptor);

}  // namespace plat::detail

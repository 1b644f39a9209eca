/*
 * Sizes hidraw reads and reframes what they return, so that numbered and unnumbered reports leave
 * in the same form.
 */
#include "platform/input/HidReport.h"

#include <algorithm>

namespace plat::detail {

std::size_t HidReadSize(const HidReportLayout& layout) {
    return layout.numbered || layout.inputReportBytes == 0 ? layout.inputReportBytes : layout.inputReportBytes - 1;
}

std::vector<BYTE> FrameHidReport(std::span<const BYTE> read, const HidReportLayout& layout) {
    if (layout.inputReportBytes == 0) {
        return {};
    }
    std::vector<BYTE> report(layout.inputReportBytes, 0);
    const std::size_t offset = layout.numbered ? 0 : 1;
    // With a 9-byte unnumbered layout, at most 8 bytes are copied, to positions 1 to 8.
    const std::size_t count = std::min(read.size(), report.size() - offset);
    std::copy_n(read.begin(), count, report.begin() + static_cast<std::ptrdiff_t>(offset));
    return report;
}

}  // namespace plat::detail

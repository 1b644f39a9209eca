#pragma once

#include <span>
#include <vector>

#include "platform/input/HidDescriptor.h"

namespace plat::detail {

// A report as hidraw delivered it, in the form raw input hands on: the report ID first (a 0 put in front of an
// unnumbered report, which hidraw leaves without), zero-padded to the layout's largest input report. Empty when
// the layout has no input report; longer reads are cut to that size.
std::vector<BYTE> FrameHidReport(std::span<const BYTE> read, const HidReportLayout& layout);

// How many bytes one read of the device may take: the largest report, less the ID byte hidraw leaves out of
// unnumbered reports.
std::size_t HidReadSize(const HidReportLayout& layout);

}  // namespace plat::detail

// What HID devices send: the report descriptor a device declares, the reports read from it framed by that
// descriptor, the raw input records made of them and a HID button's matching of them; and raw input records as
// bytes of any shape. A framed report always has the descriptor's size and its record always reads back whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/CHIDHotKey.h"
#include "audio/RawHidRecord.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/input/HidDescriptor.h"
#include "platform/input/HidReport.h"
#include "platform/input/RawInputRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const auto layout = plat::detail::ParseHidReportDescriptor(input.Record());
    std::vector<CHotKeyDataHID::Report> patterns;
    for (int i = input.Byte() % 3; i > 0; --i) {
        const auto pattern = input.Record();
        patterns.emplace_back(pattern.begin(), pattern.end());
    }
    int presses = 0;
    CHIDHotKey button(CHotKeyDataHID::FromPatterns(1, 2, 3, patterns), [&](bool) { ++presses; });
    button.Enable(true);
    const auto device = reinterpret_cast<plat::HANDLE>(std::uintptr_t{16});
    for (int reports = input.Byte() % 8; reports > 0; --reports) {
        const auto report = plat::detail::FrameHidReport(input.Record(), layout);
        if (report.size() != layout.inputReportBytes) {
            fuzz::Fail("a framed report is not of the descriptor's size", std::to_string(report.size()));
        }
        const auto record = plat::detail::HidRecord(device, report);
        const auto read = audio::ReadRawHidRecord(record);
        if (!read || read->device != device || read->reports.size() != report.size()) {
            fuzz::Fail("a record of a framed report does not read back", std::to_string(report.size()));
        }
        button.MatchReport(1, 2, 3, read->reports);
    }
    if (const auto raw = audio::ReadRawHidRecord(input.Rest())) {
        fuzz::Touch(raw->reports);
        button.MatchReport(1, 2, 3, raw->reports);
    }
    return 0;
}

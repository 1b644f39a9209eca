/*
 * Formats one snapshot of the radio gateway as a single block of text: the up time first, then the
 * transmit section, then the receive section, with a tab between each label and its value. No
 * state is kept between calls.
 */
#include "ui/shell/frame/GatewayStatusText.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

namespace shell {

namespace {

constexpr std::uint64_t kSecondsPerDay = 86400;

std::wstring UpTime(std::uint64_t seconds) {
    std::wstring text;
    // The day part appears from the first full day on: 90061 seconds give "1d 1:01:01", while 59
    // seconds give "0:00:59".
    if (const std::uint64_t days = seconds / kSecondsPerDay; days > 0) {
        text = fmt::sprintf(L"%u", static_cast<unsigned>(days)) + L"d ";
    }
    const auto rest = static_cast<unsigned>(seconds % kSecondsPerDay);
    return text + fmt::sprintf(L"%u:%02u:%02u", rest / 3600, rest / 60 % 60, rest % 60);
}

// A failure outranks activity, so a side with both flags set reads "failed".
const wchar_t* State(const GatewaySide& side) {
    return side.failed ? L"failed" : side.active ? L"active" : L"waiting";
}

const wchar_t* YesNo(bool yes) {
    return yes ? L"yes" : L"no";
}

}  // namespace

std::wstring BuildGatewayStatusText(const GatewayStatus& status) {
    std::wstring text = L"Radio Gateway\n\nUp time:\t" + UpTime(status.upSeconds);
    text += L"\nTX\n\nMode:\t" + status.tx.mode + L"\nReceived:\t" + std::to_wstring(status.tx.count) + L"\nQueued:\t" +
            std::to_wstring(status.queued) + L"\nStatus:\t" + State(status.tx) + L"\nReceiving:\t" +
            YesNo(status.receiving);
    text += L"\nRX\n\nMode:\t" + status.rx.mode + L"\nProcessed:\t" + std::to_wstring(status.rx.count) +
            L"\nStatus:\t" + State(status.rx) + L"\nSending:\t" + YesNo(status.sending);
    return text;
}

}  // namespace shell

#pragma once

#include <cstdint>
#include <string>

namespace shell {

// What the radio gateway's status lines show of one side: its interface kind, its count (received for the transmit
// side, processed for the receive side), and whether its interface is missing or it is busy.
struct GatewaySide {
    std::wstring mode;
    int count = 0;
    bool failed = false;
    bool active = false;
};

struct GatewayStatus {
    std::uint64_t upSeconds = 0;
    GatewaySide tx;
    GatewaySide rx;
    std::size_t queued = 0;
    // The message manager plays an incoming message, or has an outgoing one.
    bool receiving = false;
    bool sending = false;
};

// The status text the contacts window shows in radio-gateway mode, lines separated by "\n".
std::wstring BuildGatewayStatusText(const GatewayStatus& status);

}  // namespace shell

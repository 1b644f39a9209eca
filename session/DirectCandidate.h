#pragma once

#include <memory>

#include "net/CNetworkLocation.h"

class CUdpConnectionWin32;

// One location at which a direct conversation tries to reach its contact, and the exchange with it.
struct DirectCandidate {
    static constexpr int kFailed = 0;
    static constexpr int kAnswered = 1;
    static constexpr int kNew = 3;
    static constexpr int kSent = 4;
    static constexpr int kReading = 6;

    bool IsFinal() const { return state == kFailed || state == kAnswered; }

    int state = kNew;
    CNetworkLocation location;
    std::shared_ptr<CUdpConnectionWin32> connection;
};

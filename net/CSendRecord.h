#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SharedBytes.h"
#include "net/CNetworkLocation.h"

class CSocketSubscription;

// One message handed to the supernode link, sent every 2 s until the peer confirms it or it runs out of sends or
// time.
struct CSendRecord {
    static constexpr std::uint64_t kResendIntervalMs = 2000;
    // Sent over the pipe, the "to" header takes the place of the payload's own first line, "MB\n".
    static constexpr std::size_t kReplacedBytes = 3;

    // The sends a time-out allows: one per 2 s of it (0 counts as 16 s), at least one.
    static std::uint32_t MaxSendsFor(std::uint32_t timeoutMs);

    std::string id;
    std::string replyId;
    // Held weakly: the record may outlive the connection that made it.
    std::weak_ptr<CSocketSubscription> subscription;
    std::uint64_t created = 0;
    std::vector<CNetworkLocation> udpTargets;
    SharedBytes payload;
    std::size_t length = 0;
    // "MB\nto:" with the destinations and a line break; empty when the pipe carries the payload unchanged.
    std::string pipeHeader;
    bool usePipe = false;
    std::uint32_t sendCount = 0;
    std::uint32_t maxSends = 1;
    std::uint64_t nextSend = 0;
    bool sentOnce = false;
};

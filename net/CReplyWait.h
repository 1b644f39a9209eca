#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/SharedBytes.h"

class CSocketSubscription;

// The replies awaited for one id: handed to the attached subscription one per attachment, or kept until one is
// attached. The wait ends when nothing happened to it for its time-out.
struct CReplyWait {
    static constexpr std::uint32_t kDefaultTimeoutMs = 30000;

    std::string id;
    std::weak_ptr<CSocketSubscription> subscription;
    // Set at creation, at every attachment and at every routed reply.
    std::uint64_t tick = 0;
    std::uint32_t timeoutMs = kDefaultTimeoutMs;
    std::vector<std::pair<SharedBytes, std::size_t>> replies;
};

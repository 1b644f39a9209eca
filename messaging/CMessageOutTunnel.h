#pragma once

#include <cstdint>
#include <memory>

#include "foundation/CLock.h"

namespace MESSAGING {

class CMessageOut;

// The outgoing pre-set-up tunnel: the message announced in advance, the reference the controller keeps with it,
// the ticks of its last use and last keep-alive sent, the keep-alives that went unanswered and the packet-number
// base of the next message through it. Any thread: the record locks itself.
class CMessageOutTunnel {
public:
    // Keep-alives go out this often; this many unanswered, or this long unused, and the tunnel expires.
    static constexpr std::uint64_t kKeepAliveMs = 5000;
    static constexpr std::uint32_t kMaxUnanswered = 2;
    static constexpr std::uint64_t kUnusedMs = 75000;

    CMessageOutTunnel(std::shared_ptr<CMessageOut> message, std::shared_ptr<void> reference, std::uint64_t now);

    const std::shared_ptr<CMessageOut>& GetMessage() const { return m_message; }
    const std::shared_ptr<void>& GetReference() const { return m_reference; }
    void Touch(std::uint64_t now);
    bool IsExpired(std::uint64_t now);
    // True, counting one more unanswered keep-alive, once 5000 ms have passed since the last one was sent.
    bool KeepAliveDue(std::uint64_t now);
    void ResetKeepAliveCount();
    // The keep-alives sent since the last one answered.
    std::uint32_t GetUnanswered();
    std::uint32_t GetBase();
    // The base after a message whose last packet had `lastIndex`: back to 0 from a base already moved once a
    // message reached index 1000, else moved on by that index and 1000.
    std::uint32_t NextBase(std::uint32_t lastIndex, std::uint64_t now);

private:
    const std::shared_ptr<CMessageOut> m_message;
    const std::shared_ptr<void> m_reference;
    THREAD_MISC::CLock m_lock;
    std::uint64_t m_lastUsed;
    std::uint64_t m_lastKeepAliveSent;
    std::uint32_t m_unanswered = 0;
    std::uint32_t m_base = 0;
};

}  // namespace MESSAGING

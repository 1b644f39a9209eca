/*
 * Tracks the age and keep-alives of one outgoing tunnel; each method after construction holds
 * m_lock throughout, so a check and its update are one step.
 */
#include "messaging/CMessageOutTunnel.h"

namespace MESSAGING {

CMessageOutTunnel::CMessageOutTunnel(std::shared_ptr<CMessageOut> message, std::shared_ptr<void> reference,
                                     std::uint64_t now)
    : m_message(std::move(message)), m_reference(std::move(reference)), m_lastUsed(now), m_lastKeepAliveSent(now) {}

void CMessageOutTunnel::Touch(std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    m_lastUsed = now;
}

bool CMessageOutTunnel::IsExpired(std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    // At exactly 75000 ms unused the tunnel still lives; at 75001 it has expired.
    return m_unanswered >= kMaxUnanswered || now - m_lastUsed > kUnusedMs;
}

bool CMessageOutTunnel::KeepAliveDue(std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    if (now - m_lastKeepAliveSent < kKeepAliveMs) {
        return false;
    }
    // Counted before any answer can come, so ask only when a keep-alive will really be sent.
    ++m_unanswered;
    m_lastKeepAliveSent = now;
    return true;
}

void CMessageOutTunnel::ResetKeepAliveCount() {
    THREAD_MISC::CGuard guard(m_lock);
    m_unanswered = 0;
}

std::uint32_t CMessageOutTunnel::GetUnanswered() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_unanswered;
}

std::uint32_t CMessageOutTunnel::GetBase() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_base;
}

std::uint32_t CMessageOutTunnel::NextBase(std::uint32_t lastIndex, std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    // From base 0, index 1500 gives 2500; from 2500, index 300 gives 3800, while index 1200
    // returns to 0.
    m_base = lastIndex >= 1000 && m_base != 0 ? 0 : m_base + lastIndex + 1000;
    m_lastUsed = now;
    return m_base;
}

}  // namespace MESSAGING

/*
 * Guards one tunnel's template message and its two ticks with a single lock. A keep-alive moves
 * one tick, while Touch, Replace and Renew move both. The template is swapped under the lock, so
 * GetTemplate gives either the old message or a fully prepared new one.
 */
#include "messaging/CMessageInTunnel.h"

#include <utility>

#include "messaging/CMessageIn.h"

namespace MESSAGING {

CMessageInTunnel::CMessageInTunnel(std::shared_ptr<CMessageIn> message, std::uint64_t now)
    : m_template(std::move(message)), m_lastMessage(now), m_lastKeepAlive(now) {
    m_template->SetViaTunnel(true);
}

std::shared_ptr<CMessageIn> CMessageInTunnel::GetTemplate() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_template;
}

std::uint64_t CMessageInTunnel::LastMessage() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_lastMessage;
}

std::uint64_t CMessageInTunnel::LastKeepAlive() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_lastKeepAlive;
}

void CMessageInTunnel::Touch(std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    m_lastMessage = now;
    m_lastKeepAlive = now;
}

void CMessageInTunnel::OnKeepAlive(std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    m_lastKeepAlive = now;
}

std::shared_ptr<CMessageIn> CMessageInTunnel::Replace(const std::shared_ptr<CMessageIn>& message, std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    m_lastMessage = now;
    m_lastKeepAlive = now;
    // Id and tunnel flag are set before the exchange makes the message visible to others.
    message->SetMessageId(m_template->GetMessageId());
    message->SetViaTunnel(true);
    return std::exchange(m_template, message);
}

std::shared_ptr<CMessageIn> CMessageInTunnel::Renew(const std::string& uid, std::uint64_t now) {
    THREAD_MISC::CGuard guard(m_lock);
    m_lastMessage = now;
    m_lastKeepAlive = now;
    // UINT32_MAX means that the template has seen no packet number, so it can still serve; the
    // ticks have moved even so.
    if (m_template->GetHighestIndex() == UINT32_MAX) {
        return nullptr;
    }
    auto clone = m_template->CloneForTunnel();
    clone->SetViaTunnel(true);
    clone->SetUid(uid);
    return std::exchange(m_template, clone);
}

}  // namespace MESSAGING

/*
 * Counts the packets and bytes it accepts and hands each accepted buffer on to CMessageIn.
 * ProcessBuffer goes through Keep, so both ways in obey the same limits.
 */
#include "messaging/EarlyHolder.h"

#include "messaging/MessagingLog.h"

namespace MESSAGING {

EarlyHolder::EarlyHolder(CClient* controller, const Item& placeholder, std::uint32_t maxPackets, std::size_t maxBytes)
    : CMessageIn(controller, Services(), placeholder, nullptr, true), m_maxPackets(maxPackets), m_maxBytes(maxBytes) {}

void EarlyHolder::ProcessBuffer(AudioBufferDesc buffer) {
    Keep(std::move(buffer));
}

bool EarlyHolder::Keep(AudioBufferDesc buffer) {
    // m_bytes never exceeds m_maxBytes, so the subtraction cannot wrap: with 1000 allowed and 900
    // kept, 100 bytes fit and 101 are dropped.
    if (m_packets >= m_maxPackets || buffer.size > m_maxBytes - m_bytes) {
        if (!m_fullLogged) {
            m_fullLogged = true;
            LogMessaging(Controller(), kLogError,
                         L"MM: early media of message [%s] beyond %u packets or %u bytes dropped", W(GetMessageId()),
                         m_maxPackets, static_cast<std::uint32_t>(m_maxBytes));
        }
        return false;
    }
    ++m_packets;
    m_bytes += buffer.size;
    CMessageIn::ProcessBuffer(std::move(buffer));
    return true;
}

}  // namespace MESSAGING

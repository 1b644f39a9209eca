#pragma once

#include <cstddef>
#include <cstdint>

#include "messaging/CMessageIn.h"

namespace MESSAGING {

// The media of an id that no registered message holds yet, kept for the message that registers with that id. It is
// a live incoming message of a placeholder contact that never enters the contact list, made without the manager's
// and the history's services: it never starts playing, and only adoption by a registered message plays its packets.
// It keeps at most `maxPackets` packets and `maxBytes` of payload and drops what comes beyond, logging that once.
// Fed and adopted under the manager's incoming lock.
class EarlyHolder : public CMessageIn {
public:
    EarlyHolder(CClient* controller, const Item& placeholder, std::uint32_t maxPackets, std::size_t maxBytes);

    void ProcessBuffer(AudioBufferDesc buffer) override;
    // Stores the packet unless the holder is full; whether it did.
    bool Keep(AudioBufferDesc buffer);

private:
    const std::uint32_t m_maxPackets;
    const std::size_t m_maxBytes;
    std::uint32_t m_packets = 0;
    std::size_t m_bytes = 0;
    bool m_fullLogged = false;
};

}  // namespace MESSAGING

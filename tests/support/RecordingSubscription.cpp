/*
 * Keeps a copy of each command, tunnel packet and peer location passed to the callbacks, for a
 * test to read from another thread. One mutex guards the lists and the handler, while the counter
 * and the preset answer are atomics. Each recording callback stores first and signals m_changed
 * afterwards, so a woken waiter finds the new entry.
 */
#include "tests/support/RecordingSubscription.h"

#include "net/CPacketInfo.h"

namespace test {

void RecordingSubscription::SetCommandHandler(std::function<void(const Command&)> handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

std::vector<RecordingSubscription::Command> RecordingSubscription::Commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<RecordingSubscription::TunnelPacket> RecordingSubscription::TunnelPackets() const {
    std::lock_guard lock(m_mutex);
    return m_tunnelPackets;
}

// Locks separately from TunnelPackets(), so a packet arriving between the two calls makes this
// list longer than the one read before.
std::vector<MediaSource> RecordingSubscription::TunnelSources() const {
    std::lock_guard lock(m_mutex);
    return m_tunnelSources;
}

std::vector<std::pair<std::string, sockaddr_in>> RecordingSubscription::PeerLocations() const {
    std::lock_guard lock(m_mutex);
    return m_peerLocations;
}

// m_mutex is not held here, so `done` may call the getters, which lock it.
bool RecordingSubscription::WaitUntil(const std::function<bool()>& done) const {
    return m_changed.WaitUntil(done);
}

void RecordingSubscription::OnCommand(const std::shared_ptr<CConnection>& reply,
                                      const std::shared_ptr<CPacketInfo>& packet, const Json::Value& command) {
    std::function<void(const Command&)> handler;
    const Command recorded{reply, packet, command};
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(recorded);
        // Copied so that it runs after the lock is released; a handler calling Commands() would
        // otherwise deadlock on the non-recursive mutex.
        handler = m_handler;
    }
    if (handler) {
        handler(recorded);
    }
    m_changed.Changed();
}

void RecordingSubscription::OnTunnelPacket(const std::string& messageId, const std::string& packetId,
                                           const SharedBytes& body, std::size_t length, int duration,
                                           const MediaSource& source) {
    {
        std::lock_guard lock(m_mutex);
        // Only the first `length` bytes are kept, so `length` must not exceed the size of the
        // body.
        m_tunnelPackets.push_back({messageId, packetId, std::string(body->begin(), body->begin() + length), duration});
        m_tunnelSources.push_back(source);
    }
    m_changed.Changed();
}

void RecordingSubscription::OnSupernodeUnresponsive() {
    ++m_unresponsive;
    m_changed.Changed();
}

bool RecordingSubscription::OnPeerLocation(const std::string& senderName, sockaddr_in& address) {
    {
        std::lock_guard lock(m_mutex);
        m_peerLocations.emplace_back(senderName, address);
    }
    m_changed.Changed();
    return m_peerLocationAnswer;
}

}  // namespace test

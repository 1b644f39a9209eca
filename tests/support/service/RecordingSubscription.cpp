/*
 * Records what the subscription callbacks deliver and lets a test wait for it. Each callback
 * stores its data under the mutex, releases it and calls Changed(), which counts the change and
 * wakes the waiters. The getters return copies, so a test can look through them while further
 * callbacks arrive.
 */
#include "tests/support/service/RecordingSubscription.h"

#include <chrono>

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

std::vector<std::pair<std::string, sockaddr_in>> RecordingSubscription::PeerLocations() const {
    std::lock_guard lock(m_mutex);
    return m_peerLocations;
}

bool RecordingSubscription::WaitUntil(const std::function<bool()>& done) const {
    // The deadline is set once: changes that leave `done` false do not extend the ten seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock lock(m_mutex);
    while (true) {
        // A change between the test and the wait is not missed: the wait looks for any change since `seen`.
        const std::uint64_t seen = m_changes;
        // `done` runs without the lock, since it may call getters such as Commands(), which take
        // the same mutex.
        lock.unlock();
        if (done()) {
            return true;
        }
        lock.lock();
        if (!m_changed.wait_until(lock, until, [&] { return m_changes != seen; })) {
            lock.unlock();
            // The deadline has passed without a new change, so one last test decides.
            return done();
        }
    }
}

void RecordingSubscription::OnCommand(const std::shared_ptr<CConnection>& reply,
                                      const std::shared_ptr<CPacketInfo>& packet, const Json::Value& command) {
    std::function<void(const Command&)> handler;
    const Command recorded{reply, packet, command};
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(recorded);
        // The handler is copied here and run after the lock is released, so it may call the
        // getters or set another handler without blocking on itself.
        handler = m_handler;
    }
    if (handler) {
        handler(recorded);
    }
    Changed();
}

void RecordingSubscription::OnTunnelPacket(const std::string& messageId, const std::string& packetId,
                                           const SharedBytes& body, std::size_t length, int duration) {
    {
        std::lock_guard lock(m_mutex);
        // `body` may be longer than the packet: its first `length` bytes are kept, and `length`
        // must not exceed its size.
        m_tunnelPackets.push_back({messageId, packetId, std::string(body->begin(), body->begin() + length), duration});
    }
    Changed();
}

void RecordingSubscription::OnSupernodeUnresponsive() {
    ++m_unresponsive;
    Changed();
}

bool RecordingSubscription::OnPeerLocation(const std::string& senderName, const sockaddr_in& address) {
    {
        std::lock_guard lock(m_mutex);
        m_peerLocations.emplace_back(senderName, address);
    }
    Changed();
    return m_peerLocationAnswer;
}

void RecordingSubscription::Changed() {
    // Takes the mutex itself, so a caller must have released it first.
    std::lock_guard lock(m_mutex);
    ++m_changes;
    m_changed.notify_all();
}

}  // namespace test

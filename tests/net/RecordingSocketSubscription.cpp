#include "tests/net/RecordingSocketSubscription.h"

#include <chrono>

namespace test {

int RecordingSocketSubscription::Delivered() const {
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

std::vector<ConnectionResult> RecordingSocketSubscription::SendFailures() const {
    std::lock_guard lock(m_mutex);
    return m_sendFailures;
}

std::vector<std::string> RecordingSocketSubscription::Packets() const {
    std::lock_guard lock(m_mutex);
    return m_packets;
}

std::vector<ConnectionResult> RecordingSocketSubscription::ReadFailures() const {
    std::lock_guard lock(m_mutex);
    return m_readFailures;
}

bool RecordingSocketSubscription::WaitUntil(const std::function<bool()>& done) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock lock(m_mutex);
    while (true) {
        // A change between the test and the wait is not missed: the wait looks for any change since `seen`.
        const std::uint64_t seen = m_changes;
        lock.unlock();
        if (done()) {
            return true;
        }
        lock.lock();
        if (!m_changed.wait_until(lock, until, [&] { return m_changes != seen; })) {
            lock.unlock();
            return done();
        }
    }
}

void RecordingSocketSubscription::OnDelivered() {
    Record([&] { ++m_delivered; });
}

void RecordingSocketSubscription::OnSendFailed(ConnectionResult code) {
    Record([&] { m_sendFailures.push_back(code); });
}

void RecordingSocketSubscription::OnPacket(const SharedBytes& envelope, std::size_t length) {
    Record([&] { m_packets.emplace_back(envelope->begin(), envelope->begin() + static_cast<std::ptrdiff_t>(length)); });
}

void RecordingSocketSubscription::OnReadFailed(ConnectionResult code) {
    Record([&] { m_readFailures.push_back(code); });
}

template <class Change>
void RecordingSocketSubscription::Record(Change change) {
    {
        std::lock_guard lock(m_mutex);
        change();
        ++m_changes;
    }
    m_changed.notify_all();
}

}  // namespace test

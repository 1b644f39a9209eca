/*
 * Collects what a subscription is told, so that a test can examine it afterwards. Each callback
 * passes a small change to Record, which applies it under m_mutex and then signals m_changed. The
 * getters take the same mutex and return copies, so a result stays steady while further reports
 * arrive.
 */
#include "tests/net/RecordingSocketSubscription.h"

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

// Called without holding m_mutex, because `done` will usually call the getters, and they lock it
// themselves.
bool RecordingSocketSubscription::WaitUntil(const std::function<bool()>& done) const {
    return m_changed.WaitUntil(done);
}

void RecordingSocketSubscription::OnDelivered() {
    Record([&] { ++m_delivered; });
}

void RecordingSocketSubscription::OnSendFailed(ConnectionResult code) {
    Record([&] { m_sendFailures.push_back(code); });
}

// `length` may be less than the buffer's size but must not exceed it.
void RecordingSocketSubscription::OnPacket(const SharedBytes& envelope, std::size_t length) {
    Record([&] { m_packets.emplace_back(envelope->begin(), envelope->begin() + static_cast<std::ptrdiff_t>(length)); });
}

void RecordingSocketSubscription::OnReadFailed(ConnectionResult code) {
    Record([&] { m_readFailures.push_back(code); });
}

// The signal comes after the inner block has released the mutex, so a woken waiter can read the
// new state without blocking on this thread.
template <class Change>
void RecordingSocketSubscription::Record(Change change) {
    {
        std::lock_guard lock(m_mutex);
        change();
    }
    m_changed.Changed();
}

}  // namespace test

#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/CSocketSubscription.h"
#include "tests/support/ChangeSignal.h"

namespace test {

// Records what the supernode link reports on one message. The link calls it on its receiving thread, or on the
// caller's thread when WaitForReply hands over replies kept so far; the tests read it from theirs.
class RecordingSocketSubscription : public CSocketSubscription {
public:
    int Delivered() const;
    std::vector<ConnectionResult> SendFailures() const;
    // The replies, each the whole envelope as text.
    std::vector<std::string> Packets() const;
    std::vector<ConnectionResult> ReadFailures() const;
    // Waits in real time, up to 10 s, until `done` holds.
    bool WaitUntil(const std::function<bool()>& done) const;

    void OnDelivered() override;
    void OnSendFailed(ConnectionResult code) override;
    void OnPacket(const SharedBytes& envelope, std::size_t length) override;
    void OnReadFailed(ConnectionResult code) override;

private:
    template <class Change>
    void Record(Change change);

    mutable std::mutex m_mutex;
    ChangeSignal m_changed;
    int m_delivered = 0;
    std::vector<ConnectionResult> m_sendFailures;
    std::vector<std::string> m_packets;
    std::vector<ConnectionResult> m_readFailures;
};

}  // namespace test

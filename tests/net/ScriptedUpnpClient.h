#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/IUpnpClient.h"
#include "tests/support/ChangeSignal.h"

namespace test {

// What a scripted router client and the test share; it outlives both.
struct UpnpRecord {
    std::mutex mutex;
    ChangeSignal signal;
    // "local gateway" of every MapPort, the local address of every UnmapPort.
    std::vector<std::string> mapped;
    std::vector<std::string> unmapped;
    // Set by the test to let held MapPort calls return.
    bool released = false;
    bool clientGone = false;

    // Waits, up to 10 s of real time, until `done` holds under the record's lock.
    template <class Done>
    bool WaitUntil(Done done) {
        return signal.WaitUntil([&] {
            const std::lock_guard lock(mutex);
            return done();
        });
    }
    void Release();
};

// Maps 10.20.0.1 only, to 5.6.7.8 and the next port; with `hold`, every MapPort waits until the test releases it.
class ScriptedUpnpClient : public IUpnpClient {
public:
    ScriptedUpnpClient(UpnpRecord& record, bool hold) : m_record(record), m_hold(hold) {}
    ~ScriptedUpnpClient() override;

    UpnpMapping MapPort(std::uint16_t port, const std::string& localAddress, const std::string& gateway) override;
    void UnmapPort(const std::string& localAddress) override;

private:
    UpnpRecord& m_record;
    bool m_hold;
};

}  // namespace test

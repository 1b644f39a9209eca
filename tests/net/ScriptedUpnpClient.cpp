#include "tests/net/ScriptedUpnpClient.h"

namespace test {

void UpnpRecord::Release() {
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    signal.Changed();
}

// Signals under the record's lock: the test, which sees the client gone only under that lock, may destroy the
// record right after.
ScriptedUpnpClient::~ScriptedUpnpClient() {
    const std::lock_guard lock(m_record.mutex);
    m_record.clientGone = true;
    m_record.signal.Changed();
}

UpnpMapping ScriptedUpnpClient::MapPort(std::uint16_t port, const std::string& localAddress,
                                        const std::string& gateway) {
    {
        const std::lock_guard lock(m_record.mutex);
        m_record.mapped.push_back(localAddress + " " + gateway);
    }
    m_record.signal.Changed();
    if (m_hold) {
        m_record.WaitUntil([this] { return m_record.released; });
    }
    return localAddress == "10.20.0.1" ? UpnpMapping{static_cast<std::uint16_t>(port + 1), "5.6.7.8"} : UpnpMapping{};
}

void ScriptedUpnpClient::UnmapPort(const std::string& localAddress) {
    {
        const std::lock_guard lock(m_record.mutex);
        m_record.unmapped.push_back(localAddress);
    }
    m_record.signal.Changed();
}

}  // namespace test

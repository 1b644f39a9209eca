#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "foundation/SharedBytes.h"
#include "net/CNetworkLocation.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ServerRealm.h"
#include "tests/support/VirtualTime.h"

namespace test {

// The TCP location of a loopback peer, as the connection logs it: "TCP 127.0.0.1:port 0".
inline CNetworkLocation LocationOf(const sockaddr_in& address) {
    CNetworkLocation location;
    location.address = address;
    location.text = FormatAddress(address, 0, false, true);
    location.tcp = true;
    return location;
}

inline std::wstring LocationText(const sockaddr_in& address) {
    const std::string text = FormatAddress(address, 0, true, false);
    return std::wstring(text.begin(), text.end());
}

inline std::wstring PeerText(const sockaddr_in& address) {
    const std::string text = FormatAddress(address, 0, false, true);
    return std::wstring(text.begin(), text.end());
}

inline SharedBytes SharedBytesOf(const std::string& text) {
    return MakeSharedBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

inline std::string TextOf(const SharedBytes& bytes, std::size_t size) {
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), size) : std::string();
}

// Steps a step-wise connect as a job runner would, until it gives other than InProgress.
inline ConnectionResult ConnectStepwise(CTcpConnectionWin32& connection, const CNetworkLocation& location) {
    ConnectionResult result = ConnectionResult::InProgress;
    Eventually([&] { return (result = connection.ConnectAsync(&location)) != ConnectionResult::InProgress; });
    return result;
}

// Sends `text` and reads until as many bytes came back (fewer when a read failed).
inline std::string EchoOf(CConnection& connection, const std::string& text) {
    EXPECT_EQ(connection.SendShared(SharedBytesOf(text), text.size(), false, true), ConnectionResult::Success);
    std::string echoed;
    while (echoed.size() < text.size()) {
        SharedBytes buffer;
        std::size_t size = 0;
        if (connection.Read(buffer, size, true) != ConnectionResult::Success || size == 0) {
            break;
        }
        echoed += TextOf(buffer, size);
    }
    return echoed;
}

// The server configuration's realm for the length of a scope.
class FixedServerRealm final : public IServerRealm {
public:
    explicit FixedServerRealm(std::string realm, bool business = false)
        : m_realm(std::move(realm)), m_business(business) {
        net::SetServerRealm(this);
    }
    ~FixedServerRealm() override { net::SetServerRealm(nullptr); }
    FixedServerRealm(const FixedServerRealm&) = delete;
    FixedServerRealm& operator=(const FixedServerRealm&) = delete;

    std::string GetRealm() override { return m_realm; }
    bool IsBusinessTlsLogin() override { return m_business; }

private:
    std::string m_realm;
    bool m_business;
};

}  // namespace test

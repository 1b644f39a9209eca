/*
 * Builds the surroundings shared by the load server tests: a recording log, a resolver with fixed
 * answers, and helpers that make locations, format them for comparison and find the list file.
 */
#include "tests/net/LoadServerFixture.h"

#include "foundation/NetworkAddressText.h"
#include "foundation/PathText.h"
#include "net/ParseLocation.h"

namespace test {

LoadServerFixture::LoadServerFixture() {
    m_log.AddDevice(m_sink);
    m_resolver.Add("login.test", "10.0.0.1");
    m_resolver.Add("second.test", "10.0.0.2");
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}) {
        m_resolver.Add(address, address);
    }
}

CNetworkLocation LoadServerFixture::Location(const std::string& text) {
    CNetworkLocation location;
    // EXPECT is used because ASSERT does not compile in a function that returns a value; after a
    // failed parse the location is still returned and the test goes on, marked as failed.
    EXPECT_TRUE(ParseLocation(location, text, nullptr)) << text;
    location.tcp = true;
    return location;
}

std::vector<std::string> LoadServerFixture::Addresses(const std::vector<CNetworkLocation>& locations) {
    std::vector<std::string> addresses;
    for (const auto& location : locations) {
        addresses.push_back(FormatAddress(location.address, 0, false, true));
    }
    return addresses;
}

std::filesystem::path LoadServerFixture::ListFile(const std::wstring& displayName) const {
    return m_root.Path() / "config" / foundation::PathFromText(displayName) / "ls2.config";
}

}  // namespace test

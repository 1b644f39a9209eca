#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "net/CNetworkLocation.h"
#include "platform/net/AddressResolution.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace test {

// A test with its own root folder (settings, registry and named objects apart from every other test's), a log
// that records, and a resolver that knows the names below and nothing else, so that no name goes to the network:
// "login.test" 10.0.0.1, "second.test" 10.0.0.2, and the dotted addresses 10.0.0.1 to 10.0.0.5 themselves.
class LoadServerFixture : public ::testing::Test {
protected:
    LoadServerFixture();

    // A location as sign-in hands it over: parsed, resolved and with its TCP flag.
    static CNetworkLocation Location(const std::string& text);
    // The formatted socket addresses of `locations`, in order.
    static std::vector<std::string> Addresses(const std::vector<CNetworkLocation>& locations);
    // "ls2.config" of the settings folder named `displayName`.
    std::filesystem::path ListFile(const std::wstring& displayName) const;

    IsolatedRoot m_root;
    plat::ScopedAddressResolver m_resolver;
    std::shared_ptr<LogSink> m_sink = std::make_shared<LogSink>();
    CLogger m_log;
};

}  // namespace test

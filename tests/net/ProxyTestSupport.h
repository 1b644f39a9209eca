#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"

namespace test {

// A client whose settings are a real store in a folder of the test's own, with the proxy set as a test needs it.
class ProxySettingsFixture : public ::testing::Test {
protected:
    ProxySettingsFixture() { m_client.SetResult("GetSettings", m_settings); }

    // Enables the proxy of `type` at `server`, with credentials when a user name is given.
    void UseProxy(const std::string& type, const std::string& server, const std::string& userName = "",
                  const std::string& password = "") {
        m_settings->SetProxyEnable(true);
        m_settings->SetProxyType(type);
        m_settings->SetProxyServer(server);
        m_settings->SetProxyEnableAuth(!userName.empty());
        m_settings->SetProxyAuthUsername(userName);
        m_settings->SetProxyAuthPassword(password);
    }

    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    IsolatedRoot m_root;
    std::shared_ptr<CUserSettingsWin32> m_settings =
        std::make_shared<CUserSettingsWin32>(nullptr, L"OrvanTeam", L"OrvanTeam");
    RecordingClient m_client;
};

}  // namespace test

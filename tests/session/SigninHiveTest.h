#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "net/CNetworkJob.h"
#include "net/CRsa.h"
#include "session/CNetworkSigninHive.h"
#include "session/CSnManager.h"
#include "tests/session/LoginServiceTest.h"

namespace test {

// The sign-in against the login servers of the local service, with the client playing alice: the attempts the
// hive posts are kept and stepped by the test, as the network runner would step them.
class SigninHiveTest : public LoginServiceTest {
protected:
    SigninHiveTest();

    std::shared_ptr<CNetworkSigninHive> NewHive(const std::string& keyAccount = {});
    std::vector<std::shared_ptr<CNetworkJob>> Attempts();
    // Steps the attempt at `index` until it is done.
    bool FinishAttempt(std::size_t index);
    // Steps every attempt and the hive until the hive is done; its result.
    int Run(CNetworkSigninHive& hive);
    // Both servers answer after `script`.
    void Script(const LocalLoginServer::LogonScript& script);
    // The body of the last "logon" that `server` received; empty when none came.
    static std::string LastLogonBody(LocalLoginServer& server);

    std::shared_ptr<CSnManager> m_supernodes = std::make_shared<CSnManager>();
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<Crypt::CRsa> m_ownKey = std::make_shared<Crypt::CRsa>();

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<CNetworkJob>> m_attempts;
};

}  // namespace test

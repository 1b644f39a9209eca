/*
 * Drives the hive by hand, so that a test decides when each login attempt advances. The
 * constructor answers the client calls that the hive makes and captures posted jobs instead of
 * running them. Run steps attempts and hive together to the end, while FinishAttempt advances one
 * attempt and leaves the hive alone.
 */
#include "tests/session/SigninHiveTest.h"

#include "foundation/HexMd5.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {

namespace {

std::string Md5Of(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

}  // namespace

SigninHiveTest::SigninHiveTest() {
    m_client.SetResult("GetSnManager", m_supernodes);
    m_client.SetResult("GetSettings", m_settings);
    m_client.SetResult("GetRsa", m_ownKey);
    m_client.SetResult("GetLoginServerKey", m_config.LoginKey());
    m_client.SetResult("GetLoginText", Md5Of("a"));
    // Keeps the job and reports it as accepted; nothing runs until a test steps it.
    m_client.On("PostNetworkJob", [this](const std::shared_ptr<CNetworkJob>& job) {
        std::lock_guard lock(m_mutex);
        m_attempts.push_back(job);
        return true;
    });
    LocalLoginServer::LogonScript script;
    script.supernodes = {"127.0.0.1:5000"};
    Script(script);
}

std::shared_ptr<CNetworkSigninHive> SigninHiveTest::NewHive(const std::string& keyAccount) {
    return std::make_shared<CNetworkSigninHive>(&m_client, true, false, keyAccount, nullptr);
}

// Returns a copy so that callers step jobs without holding m_mutex. A step that posts another job
// takes the same non-recursive mutex and would deadlock otherwise.
std::vector<std::shared_ptr<CNetworkJob>> SigninHiveTest::Attempts() {
    std::lock_guard lock(m_mutex);
    return m_attempts;
}

// An attempt not posted yet counts as not finished, so the wait goes on until the time runs out.
bool SigninHiveTest::FinishAttempt(std::size_t index) {
    return Eventually([&] {
        const auto attempts = Attempts();
        if (attempts.size() <= index) {
            return false;
        }
        attempts[index]->Step();
        return attempts[index]->IsDone();
    });
}

int SigninHiveTest::Run(CNetworkSigninHive& hive) {
    EXPECT_TRUE(Eventually(
        [&] {
            // Attempts go first, so that the hive's step in the same round can see their results.
            for (const auto& attempt : Attempts()) {
                if (!attempt->IsDone()) {
                    attempt->Step();
                }
            }
            hive.Step();
            return hive.IsDone();
        },
        30000));
    return hive.GetResult();
}

void SigninHiveTest::Script(const LocalLoginServer::LogonScript& script) {
    m_login.first.SetLogonScript(script);
    m_login.second.SetLogonScript(script);
}

std::string SigninHiveTest::LastLogonBody(LocalLoginServer& server) {
    std::string body;
    for (const ServiceMessage& message : server.LogonRequests()) {
        if (CommandOf(message) == "logon") {
            body = message.body;
        }
    }
    return body;
}

}  // namespace test

/*
 * Runs the whole sign-in against a real service process instead of scripted servers. The fixture
 * writes a configuration, starts the program on it and reads the login server's address, a
 * supernode address and the login key from its output. The hive then signs in and fills the
 * supernode list, and the supernode job uses that list to subscribe the link. The steps depend on
 * each other in this order: without the program there is no address or key, and without the hive
 * there is no supernode.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/CRsa.h"
#include "net/ParseLocation.h"
#include "session/CNetworkSupernodeSignIn.h"
#include "tests/session/SessionJobTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"

namespace {

// The local service as the program the demo runs, started beside the test: alice signs in at its login server and
// then subscribes at the supernode that the logon handed out.
class SigninEndToEndTest : public test::SessionJobTest {
protected:
    // The value printed after `name` on the program's next line; empty when the line is another.
    std::string Printed(const std::string& name) {
        const std::string line = m_program->ReadLine();
        return line.rfind(name + " ", 0) == 0 ? line.substr(name.size() + 1) : std::string();
    }

    bool StartProgram() {
        const auto config = m_login.root / "service.json";
        test::WriteFileBytes(config, R"({"network": "talvik", "dispatch_account": "dispatch",
            "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]}, {"name": "bob", "password": "b"}],
            "channels": ["ops"]})");
        m_program =
            std::make_unique<test::ChildProcess>(std::vector<std::string>{TALVIK_LOCALSERVICE, config.string(), "60"});
        CNetworkLocation login;
        const std::string loginText = Printed("login");
        m_supernodeText = Printed("supernode");
        const std::string keyText = Printed("login_key");
        if (!ParseLocation(login, loginText, nullptr) || keyText.empty()) {
            return false;
        }
        // Points the client at the one address just read, with no second login server.
        m_login.UseServers(login, std::nullopt);
        auto key = std::make_shared<Crypt::CRsa>();
        key->LoadPublicKeyString(keyText);
        m_client.SetResult("GetLoginServerKey", key);
        // A key text that did not load fails the start here rather than later as an obscure
        // sign-in error.
        return key->HasKey();
    }

    std::unique_ptr<test::ChildProcess> m_program;
    std::string m_supernodeText;
};

TEST_F(SigninEndToEndTest, TheHiveThenTheSupernodeSignInEndWithASubscribedLink) {
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(StartLink());
    m_client.SetResult("GetRsa", std::make_shared<Crypt::CRsa>());
    m_client.SetResult("GetLoginText", std::string("0cc175b9c0f1b6a831c399e269772661"));
    const auto hive = std::make_shared<CNetworkSigninHive>(&m_client, true, false, "", nullptr);
    ASSERT_EQ(RunHive(*hive), 0) << hive->GetErrorText();
    const auto [list, full] = m_client.LastArgs<std::string, bool>("OnBuddyListReceived");
    EXPECT_NE(list.find(R"("name":"bob")"), std::string::npos) << list;
    ASSERT_FALSE(m_supernodes->GetCurrentList().empty());
    // The first current supernode must be the one the program printed, which shows that the list
    // came from the logon.
    EXPECT_EQ(m_supernodes->GetCurrentList()[0].text, m_supernodeText);

    CNetworkSupernodeSignIn job(&m_client, m_link, true);
    RunJob(job);
    EXPECT_EQ(m_client.Calls("OnSignedInToSupernode"), 1u);
    EXPECT_TRUE(m_link->HasPipe());
}

}  // namespace

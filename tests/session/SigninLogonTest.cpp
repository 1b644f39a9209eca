/*
 * Checks what one sign-in sends to a login server and what it makes of the answers: body format,
 * key size, refusals, contact lists, dropped connections and TLS. The fixtures leave a single
 * server in the race, so its recorded requests belong to the attempt under test. A test scripts
 * the server, runs a hive to its end, and then compares the result code with the requests
 * received, the client's recorded calls and the log. Log counts add up over the sign-ins of one
 * test, which matters where a test loops.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <json/value.h>

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CRsa.h"
#include "net/RsaKeySize.h"
#include "platform/system/Json.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/session/SigninHiveTest.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

constexpr char kEmptyListHash[] = "99914b932bd37a50b983c5e7c90ae93b";

// Removes the second server from the race set up by the base fixture, so that LastLogon can read
// m_login.first without asking who won.
class SigninLogonTest : public test::SigninHiveTest {
protected:
    SigninLogonTest() { UseOneServer(m_login.first.Location()); }

    // The list saved by the servers before holds the second server too: only `server` is raced.
    void UseOneServer(const CNetworkLocation& server, const std::string& extra = {}) {
        m_login.UseServers(server, std::nullopt, extra);
        m_login.servers->GetLoadServerManager()->ResetToLogin(false);
    }

    // Starts a new hive for each call and keeps it in m_hive, so that a test can still ask for its
    // error text or version afterwards. Attempts of earlier hives stay recorded, but Run skips
    // those that are done.
    int SignIn(const test::LocalLoginServer::LogonScript& script) {
        m_login.first.SetLogonScript(script);
        const auto hive = NewHive();
        m_hive = hive;
        return Run(*hive);
    }

    static test::LocalLoginServer::LogonScript WithSupernodes(std::vector<std::string> supernodes) {
        test::LocalLoginServer::LogonScript script;
        script.supernodes = std::move(supernodes);
        return script;
    }

    Json::Value LastLogon() {
        Json::Value body;
        EXPECT_TRUE(plat::ParseJson(LastLogonBody(m_login.first), body));
        return body;
    }

    std::shared_ptr<CNetworkSigninHive> m_hive;
};

TEST_F(SigninLogonTest, WithoutACachedListTheLogonSendsTheHashOfAnEmptyListOrTimeStampZero) {
    // The server's v selects the form: 0 and 1 expect "listhash" and no "clts", while 2 expects
    // "clts" and no "listhash".
    const struct {
        int v;
        bool listHash;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        auto script = WithSupernodes({"127.0.0.1:5000"});
        script.v = c.v;
        ASSERT_EQ(SignIn(script), 0);
        const Json::Value body = LastLogon();
        EXPECT_EQ(body.isMember("listhash"), c.listHash);
        EXPECT_EQ(body.isMember("clts"), !c.listHash);
        if (c.listHash) {
            EXPECT_EQ(body["listhash"].asString(), kEmptyListHash);
        } else {
            EXPECT_EQ(body["clts"].asInt(), 0);
        }
        // A server that gives version 0 is reported as version 1; 1 and 2 are reported as they
        // are.
        EXPECT_EQ(m_hive->GetLogonVersion(), c.v == 0 ? 1 : c.v);
    }
}

TEST_F(SigninLogonTest, TheLogonBodyKeepsItsMemberOrderAndSeparators) {
    ASSERT_EQ(SignIn(WithSupernodes({"127.0.0.1:5000"})), 0);
    const std::string body = LastLogonBody(m_login.first);
    // Compared as text, because parsing would lose the order of members and the space after the
    // first commas.
    const std::string start = R"({"command":"logon", "passhash":")";
    ASSERT_EQ(body.substr(0, start.size()), start);
    // Skips the 32 hex digits of the pass hash. The 17 characters that follow are the closing
    // quote, the comma and space, and the opening of "public_key".
    const std::size_t afterHash = start.size() + 32;
    EXPECT_EQ(body.substr(afterHash, 17), R"(", "public_key":")");
    // The tail has no spaces after its commas, unlike the start. The key between the two is not
    // compared.
    EXPECT_NE(body.find(R"(","clts":0,"platform":"desktop","language":"","cts":0})"), std::string::npos) << body;
}

// A new key pair is made only for another account, of the size the server asks for, never below 512 bits.
TEST_F(SigninLogonTest, TheClientsKeyIsMadeAgainForAnotherAccountOfTheSizeAsked) {
    // Sizes are asked in bits and measured in bytes. 300 bits is raised to 512, so 512 / 8 = 64;
    // "ALICE@Talvik" is the same account despite its case and keeps the 64-byte key although 1024
    // is asked; "someone@talvik" gets 1024 / 8 = 128.
    const struct {
        const char* keyAccount;
        int rsa;
        int bytes;
    } cases[] = {{"", 300, 64}, {"ALICE@Talvik", 1024, 64}, {"someone@talvik", 1024, 128}};
    // Gives the client a 512-bit key to begin with, so that the second case can show it was kept.
    m_ownKey->GenerateKey(512);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyAccount);
        auto script = WithSupernodes({"127.0.0.1:5000"});
        script.rsa = c.rsa;
        m_login.first.SetLogonScript(script);
        const auto hive = std::make_shared<CNetworkSigninHive>(&m_client, true, false, c.keyAccount, nullptr);
        ASSERT_EQ(Run(*hive), 0);
        Crypt::CRsa sent;
        ASSERT_TRUE(sent.LoadPublicKeyString(LastLogon()["public_key"].asString()));
        EXPECT_EQ(sent.KeySize(), c.bytes);
        // The key sent must also be the one the client holds afterwards, or the client could not
        // use what is enciphered for it.
        EXPECT_EQ(m_ownKey->ExportPublicKey(true), sent.ExportPublicKey(true));
    }
    // The key size is kept outside the fixture, so it is set to 512 for the tests that run after
    // this one.
    Crypt::SetRsaKeySize(512);
}

TEST_F(SigninLogonTest, OneSupernodeIsEnteredOnItsOwnPortAndTheFirewallPortsOnce) {
    // Both entries have the same address. Ports 28225, 110 and 1080 are added to the two handed
    // out, and 443, which is both handed out and a firewall port, is listed once.
    ASSERT_EQ(SignIn(WithSupernodes({"127.0.0.1:5000", "127.0.0.1:443"})), 0);
    std::vector<std::string> entered;
    for (const CNetworkLocation& location : m_supernodes->GetCurrentList()) {
        EXPECT_TRUE(location.tcp);
        entered.push_back(location.text);
    }
    EXPECT_EQ(entered, (std::vector<std::string>{"127.0.0.1:5000", "127.0.0.1:28225", "127.0.0.1:443", "127.0.0.1:110",
                                                 "127.0.0.1:1080"}));
}

TEST_F(SigninLogonTest, RefusalsMapToTheirCodesInAnyCase) {
    // atInit picks which of the two answers carries the refusal. An unknown text gives 7 in either
    // place. "invalid username" is listed for the logon only, because at logon_init it leads to a
    // second request with the user named instead of ending the sign-in.
    const struct {
        bool atInit;
        const char* text;
        int code;
    } cases[] = {
        {true, "invalid password", 2},
        {true, "update", 10},
        {true, "suspended", 11},
        {true, "wrong network", 31},
        {true, "brute force", 37},
        {true, "banned", 38},
        {true, "something else", 7},
        {false, "invalid username", 2},
        {false, "invalid password", 2},
        {false, "update", 10},
        {false, "brute force", 37},
        {false, "banned", 38},
        {false, "2fa", 42},
        {false, "invalid code", 43},
        {false, "inactive account", 44},
        {false, "something else", 7},
        {false, "", 7},
    };
    for (const auto& c : cases) {
        // The code must not depend on case, yet the error text must come back exactly as the
        // server wrote it.
        for (const bool upper : {false, true}) {
            std::string text = c.text;
            if (upper) {
                std::transform(text.begin(), text.end(), text.begin(), ::toupper);
            }
            SCOPED_TRACE(text);
            auto script = WithSupernodes({"127.0.0.1:5000"});
            (c.atInit ? script.initError : script.logonError) = text;
            // For a refusal at logon_init the logon itself would succeed, so the code can only
            // come from the first answer.
            script.logonStatus = c.atInit ? "logged on" : "failed";
            EXPECT_EQ(SignIn(script), c.code);
            // An empty refusal still needs something to show, so the hive puts "Unknown error" in
            // its place.
            EXPECT_EQ(m_hive->GetErrorText(), text.empty() ? "Unknown error" : text);
        }
    }
}

TEST_F(SigninLogonTest, LoggedOnInUpperCaseSignsIn) {
    auto script = WithSupernodes({"127.0.0.1:5000"});
    script.logonStatus = "LOGGED ON";
    EXPECT_EQ(SignIn(script), 0);
    EXPECT_EQ(m_hive->GetLocationText(), "127.0.0.1");
}

TEST_F(SigninLogonTest, WithoutAListAndWithoutACacheTheContactsAreAnEmptyList) {
    auto script = WithSupernodes({"127.0.0.1:5000"});
    // With neither a server's list nor a cached one, the client still gets one call with an empty
    // list, marked as not full, and the log notes it.
    script.sendBuddyList = false;
    ASSERT_EQ(SignIn(script), 0);
    ASSERT_EQ(m_client.Calls("OnBuddyListReceived"), 1u);
    EXPECT_EQ((m_client.LastArgs<std::string, bool>("OnBuddyListReceived")),
              std::make_tuple(std::string(R"({"contact_list":[]})"), false));
    EXPECT_EQ(Logged(L"Contacts unavailable"), 1u);
}

TEST_F(SigninLogonTest, TheAccountsListArrivesWhole) {
    ASSERT_EQ(SignIn(WithSupernodes({"127.0.0.1:5000"})), 0);
    ASSERT_EQ(m_client.Calls("OnBuddyListReceived"), 1u);
    const auto [list, full] = m_client.LastArgs<std::string, bool>("OnBuddyListReceived");
    EXPECT_TRUE(full);
    EXPECT_NE(list.find("contact_list"), std::string::npos);
}

// The cached list is handed over first, then the server's; a list this program wrote is recognised by its mark.
TEST_F(SigninLogonTest, ACachedListGoesFirstAndTheServersListAfterIt) {
    const std::string cached = R"({"##lcl##":1,"contact_list":[]})";
    ASSERT_TRUE(m_settings->SaveBuddyListFile(L"alice", cached));
    ASSERT_EQ(SignIn(WithSupernodes({"127.0.0.1:5000"})), 0);
    std::vector<std::tuple<std::string, bool>> received;
    // LastArgs gives the latest call only, so the journal is walked to find the index of both
    // calls, in the order they were made.
    const auto journal = m_client.Journal();
    for (std::size_t i = 0; i < journal.size(); ++i) {
        if (journal[i] == "OnBuddyListReceived") {
            received.push_back(m_client.ArgsAt<std::string, bool>(i));
        }
    }
    ASSERT_EQ(received.size(), 2u);
    // The cached text arrives unchanged and marked as not full; the server's list that follows is
    // marked as full.
    EXPECT_EQ(received[0], std::make_tuple(cached, false));
    EXPECT_TRUE(std::get<1>(received[1]));
    EXPECT_EQ(Logged(L"Contacts unavailable"), 0u);
}

TEST_F(SigninLogonTest, ADroppedLogonRunsOnceMoreOnANewConnectionASecondDropGivesSeven) {
    // One drop is made good by the repeat and gives 0; two drops use up the repeat and give 7.
    for (const int drops : {1, 2}) {
        SCOPED_TRACE(drops);
        auto script = WithSupernodes({"127.0.0.1:5000"});
        script.dropLogons = drops;
        EXPECT_EQ(SignIn(script), drops == 1 ? 0 : 7);
    }
    // The counts cover both rounds. Each round logs its first drop with winner=1, which makes 2,
    // and only the second round goes on to a drop with winner=0, which makes 1.
    EXPECT_EQ(Logged(L"Read logon_init response: server dropped connection, winner=1"), 2u);
    EXPECT_EQ(Logged(L"Read logon_init response: server dropped connection, winner=0"), 1u);
}

TEST_F(SigninLogonTest, NoPlainLogonWithoutTheLoginServersKey) {
    // Without a key to encipher with, the sign-in must fail before anything is sent, so even the
    // logon_init is absent.
    m_client.SetResult("GetLoginServerKey", std::shared_ptr<Crypt::CRsa>());
    EXPECT_EQ(SignIn(WithSupernodes({"127.0.0.1:5000"})), 7);
    EXPECT_TRUE(m_login.first.LogonRequests().empty());
}

TEST_F(SigninLogonTest, PlainRequestsTravelEncipheredAndNeitherCookieNorPassHashIsLogged) {
    ASSERT_EQ(SignIn(WithSupernodes({"127.0.0.1:5000"})), 0);
    const auto requests = m_login.first.LogonRequests();
    // The two requests are the logon_init and then the logon; the pass hash is read from the
    // second.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_TRUE(request.enciphered);
    }
    Json::Value body;
    ASSERT_TRUE(plat::ParseJson(requests[1].body, body));
    const std::string passHash = body["passhash"].asString();
    ASSERT_EQ(passHash.size(), 32u);
    // Searches the log for the hash itself, so that it is found under whatever label it was
    // written.
    EXPECT_EQ(Logged(Utf8ToWide(passHash)), 0u);
    EXPECT_EQ(Logged(L"logon_cookie"), 0u);
}

TEST_F(SigninLogonTest, WithoutARealmTheAttemptIsPlainAndTheServersTlsWishIsNoRefusal) {
    auto script = WithSupernodes({"127.0.0.1:5000"});
    script.tls = true;
    EXPECT_EQ(SignIn(script), 0);
    EXPECT_EQ(Logged(L"tls: skip"), 1u);
}

constexpr char kRealm[] = "login.talvik.test";

// Two servers with certificates from one authority: m_tlsServer's names another realm and
// m_realmServer's names kRealm. The constructor races the wrong one, so a test that wants a good
// handshake has to switch servers.
class SigninTlsTest : public SigninLogonTest {
protected:
    SigninTlsTest() {
        const std::string& authority = test::TestCertificateAuthority::Trusted().CertificatePem();
        // Hands the client the authority that issued both certificates, so that the name is what
        // sets them apart.
        m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(authority.begin(), authority.end()));
        // The extra text is added to the server's JSON entry, which is why it begins with a comma.
        UseOneServer(m_tlsServer.Location(), std::string(R"(,"realm":")") + kRealm + '"');
        m_tlsServer.SetLogonScript(WithSupernodes({"127.0.0.1:5000"}));
    }

    static test::HostIdentity Identity(const std::string& name) {
        const test::TlsIdentity identity = test::TestCertificateAuthority::Trusted().Issue(name);
        return {identity.CertificatePem(), identity.PrivateKeyPem()};
    }

    test::FixedServerRealm m_realm{kRealm};
    // Each identity is declared before the server that takes its address, because members are
    // built in order of declaration and destroyed in reverse.
    const test::HostIdentity m_wrongIdentity = Identity("another.realm.test");
    test::LocalLoginServer m_tlsServer{m_config, &m_wrongIdentity};
    const test::HostIdentity m_identity = Identity(kRealm);
    test::LocalLoginServer m_realmServer{m_config, &m_identity};
};

TEST_F(SigninTlsTest, WithTlsDisabledTheAttemptIsPlainFromTheStart) {
    m_settings->SetDisableTls(true);
    // Succeeds against the server with the wrong certificate, because no handshake takes place.
    EXPECT_EQ(Run(*NewHive()), 0);
    EXPECT_EQ(Logged(L"tls: skip"), 1u);
    const auto requests = m_tlsServer.LogonRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].enciphered);
    EXPECT_EQ(m_client.LastArgs<bool>("SetAllowTls"), std::make_tuple(false));
}

TEST_F(SigninTlsTest, OverTlsTheRequestsGoAsTheyAreAndTheSessionMayUseTls) {
    auto script = WithSupernodes({"127.0.0.1:5000"});
    script.tls = true;
    m_realmServer.SetLogonScript(script);
    // Replaces the constructor's server with the one whose certificate carries the realm's name.
    UseOneServer(m_realmServer.Location(), std::string(R"(,"realm":")") + kRealm + '"');
    const auto hive = NewHive();
    ASSERT_EQ(Run(*hive), 0);
    const auto requests = m_realmServer.LogonRequests();
    ASSERT_EQ(requests.size(), 2u);
    Json::Value init;
    ASSERT_TRUE(plat::ParseJson(requests[0].body, init));
    // TLS already protects the exchange, so the first request carries no public key and is not
    // enciphered on its own.
    EXPECT_FALSE(init.isMember("public_key"));
    EXPECT_FALSE(requests[0].enciphered);
    EXPECT_EQ(m_client.LastArgs<bool>("SetAllowTls"), std::make_tuple(true));
}

TEST_F(SigninTlsTest, AFailedHandshakeEndsWithEightAndNothingGoesPlain) {
    const auto hive = NewHive();
    // The certificate names another realm, so the handshake fails. The empty request list shows
    // that the attempt does not fall back to a plain one.
    EXPECT_EQ(Run(*hive), 8);
    EXPECT_EQ(Logged(L"tls: try"), 1u);
    EXPECT_TRUE(m_tlsServer.LogonRequests().empty());
}

}  // namespace

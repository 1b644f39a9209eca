/*
 * Drives the sign-in, re-sign-in, update and sign-out jobs against one or two local supernodes and
 * checks the requests sent, the controller calls and the log. A test starts the link, sets the
 * list of supernodes, builds a job and runs it; the job works through the list in order, and its
 * outcome is read from m_client, m_supernodes and the services. The first two tests need no link,
 * as they compare the subscribe bodies as text. The second supernode shows whether a job went on
 * to the next address or stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "net/CRsa.h"
#include "session/CNetworkSupernodeReSignIn.h"
#include "session/CNetworkSupernodeSignIn.h"
#include "session/CNetworkSupernodeSignOut.h"
#include "session/CNetworkSupernodeUpdate.h"
#include "session/SubscribeBody.h"
#include "tests/session/SessionJobTest.h"
#include "tests/support/RefusingPort.h"

namespace {

using test::SupernodeCommands;

class SupernodeJobTest : public test::SessionJobTest {
protected:
    // The cookie holds a quote and a backslash, so a body that fails to escape either of them
    // differs from the expected text.
    SupernodeJobTest() {
        SetOwn({"127.0.0.1:40000"});
        m_client.SetResult("GetConnectionCookie", std::string(R"(co"ok\ie)"));
    }

    CNetworkLocation SecondLocation() const { return test::TcpLocationOf(m_second.TcpAddress(), 0); }
    // Code and text are joined with one space, so a failure with an empty text reads as the code
    // and a trailing space, as in "28 ".
    std::string LastSignInFailure() {
        const auto [code, text] = m_client.LastArgs<int, std::string>("SignInFailed");
        return std::to_string(code) + " " + text;
    }

    // m_second must be declared before m_secondCommands, which is constructed on it.
    test::ServiceHost m_second;
    SupernodeCommands m_secondCommands{m_second, m_login.config};
};

TEST_F(SupernodeJobTest, TheLocationArrayLeavesOutTheHiddenRanksWithoutALeadingComma) {
    // Ranks 15, 30 and 40 are left out here, while 20, 5 and 0 stay. The first two cases begin
    // with a hidden location, which is where a separator written per index would leave a leading
    // comma. A location without a scheme is written as UDP, and one without a rank gets 0.
    const struct {
        std::vector<std::string> own;
        const char* array;
    } cases[] = {
        {{"127.0.0.1:1 15", "127.0.0.1:2 30", "TCP 127.0.0.1:3 20"}, R"(["TCP 127.0.0.1:3 20"])"},
        {{"127.0.0.1:1 40", "127.0.0.1:2 5", "127.0.0.1:3 30", "127.0.0.1:4"},
         R"(["UDP 127.0.0.1:2 5","UDP 127.0.0.1:4 0"])"},
        {{"127.0.0.1:1 15", "127.0.0.1:2 40"}, "[]"},
    };
    for (const auto& c : cases) {
        SetOwn(c.own);
        EXPECT_EQ(session::SubscribeLocationArray(m_own), c.array);
    }
}

TEST_F(SupernodeJobTest, TheBodiesOfTheKindsAreWrittenMemberByMember) {
    m_client.SetResult("GetProtocolVersion", 3);
    m_client.SetResult("GetSupportedFeatures", 5);
    m_client.SetResult("GetDeviceFlags", 2);
    m_client.SetResult("IsGatewayMode", true);
    // The two keep-alive values are added before the division by 1000; dividing each one first
    // could round to a different number.
    const std::string timeouts =
        R"("timeout":)" + std::to_string((m_settings->GetKeepAlive() + m_settings->GetKeepAlive2()) / 1000) +
        R"(,"udp_timeout":)" + std::to_string((m_settings->GetUdpKeepAlive() + m_settings->GetUdpKeepAlive2()) / 1000);
    // The bodies are compared as text, so the order of the members counts, and it differs between
    // Update and CheckOfflineMode. The 32768 is 0x8000, the feature flags scripted in
    // SupernodeExchangeTest.
    EXPECT_EQ(session::BuildSubscribeBody(&m_client, SupernodeJobKind::Update, true),
              R"({"command":"subscribe","v":3,"sf":5,"f":32768,"df":2,"location":["UDP 127.0.0.1:40000 0"],)" +
                  timeouts + R"(,"connection_cookie":"co\"ok\\ie","enable_offline":false})");
    const std::string udp = std::to_string((m_settings->GetUdpKeepAlive() + m_settings->GetUdpKeepAlive2()) / 1000);
    const std::string tcp = std::to_string((m_settings->GetKeepAlive() + m_settings->GetKeepAlive2()) / 1000);
    EXPECT_EQ(session::BuildSubscribeBody(&m_client, SupernodeJobKind::CheckOfflineMode, true),
              R"({"command":"subscribe","enable_offline":false,"udp_timeout":)" + udp +
                  R"(,"connection_cookie":"co\"ok\\ie","timeout":)" + tcp +
                  R"(,"location":["UDP 127.0.0.1:40000 0"]})");
    EXPECT_EQ(session::BuildSubscribeBody(&m_client, SupernodeJobKind::SignOut, true), R"({"command":"unsubscribe"})");
}

TEST_F(SupernodeJobTest, WithKickInSubscribeTheFirstSignInSendsTheSignedKickAndLooksUpNothing) {
    ASSERT_TRUE(StartLink());
    m_supernodes->SetSupernodes({TcpLocation()});
    CNetworkSupernodeSignIn job(&m_client, m_link, true);
    RunJob(job);
    EXPECT_EQ(Requests("find_node").size(), 0u);
    ASSERT_EQ(Requests("subscribe").size(), 1u);
    const std::string bytes = Requests("subscribe")[0].body;
    // The kick travels as a string inside the body, so its quotes are escaped on the wire. Once
    // parsed it is the plain 45 characters that the signature covers, which is why the raw bytes
    // and the parsed value are both checked.
    EXPECT_NE(bytes.find(R"("kick_message":"{\"command\":\"status_update\",\"status\":\"online\"}")"),
              std::string::npos)
        << bytes;
    const Json::Value body = test::BodyOf(Requests("subscribe")[0]);
    ASSERT_EQ(body["kick_message"].asString().size(), 45u);
    const std::string signature = body["kick_signature"].asString();
    EXPECT_TRUE(m_login.config.KeyOf("alice")->VerifyData(session::kKickMessage.data(), session::kKickMessage.size(),
                                                          signature.data(), signature.size()));
    // Bob's key has to reject the same signature, otherwise the check with alice's key would prove
    // nothing about who signed.
    EXPECT_FALSE(m_login.config.KeyOf("bob")->VerifyData(session::kKickMessage.data(), session::kKickMessage.size(),
                                                         signature.data(), signature.size()));
    EXPECT_EQ(std::get<0>(m_client.LastArgs<bool, bool>("OnSignedInToSupernode")), true);
}

TEST_F(SupernodeJobTest, WithoutKickInSubscribeTheOtherInstancesAreLookedUpAndKickedButNotTheOwn) {
    ASSERT_TRUE(StartLink());
    MakeUdpReliable();
    // With the flags at 0 instead of 0x8000 the subscribe carries no kick_message, and the job
    // asks find_node for the user's other locations.
    m_client.SetResult("GetClientFeatureFlags", 0);
    m_supernodes->SetSupernodes({TcpLocation()});
    // The first location is the fixture's own address and must not be kicked. Of the other two,
    // the TCP one with rank 20 is the single entry expected in redirect_to; the one with rank 5 is
    // left out.
    m_commands.SetLocations("alice", {"127.0.0.1:40000", "TCP 127.0.0.1:45000 20", "127.0.0.1:45001 5"});
    CNetworkSupernodeSignIn job(&m_client, m_link, false);
    RunJob(job);
    ASSERT_EQ(Requests("find_node").size(), 1u);
    EXPECT_EQ(test::BodyOf(Requests("find_node")[0])["username"].asString(), "alice");
    // The kick is waited for because it need not have arrived by the time RunJob returns.
    ASSERT_TRUE(m_service.WaitUntil([&] { return Requests("status_update").size() == 1; }));
    const Json::Value kick = test::BodyOf(Requests("status_update")[0]);
    EXPECT_EQ(kick["username"].asString(), "alice");
    ASSERT_EQ(kick["redirect_to"].size(), 1u);
    EXPECT_EQ(kick["redirect_to"][0].asString(), "TCP 127.0.0.1:45000 20");
    EXPECT_EQ(kick["location"][0].asString(), "127.0.0.1:40000");
    EXPECT_EQ(Logged(LR"(Sending kick to "TCP 127.0.0.1:45000 20")"), 1u);
    EXPECT_FALSE(test::BodyOf(Requests("subscribe")[0]).isMember("kick_message"));
    EXPECT_EQ(m_client.Calls("OnSignedInToSupernode"), 1u);
    EXPECT_EQ(Logged(L"Failed to fetch the 'old' locations"), 0u);
}

TEST_F(SupernodeJobTest, ASignInCancelledDuringTheLookupOfOtherInstancesReportsTwentyEight) {
    ASSERT_TRUE(StartLink());
    m_client.SetResult("GetClientFeatureFlags", 0);
    // Offline mode is what cancels the job here: the lookup fails, code 28 is reported with an
    // empty text, and no subscribe follows.
    m_client.SetResult("IsOfflineModeEnabled", true);
    m_supernodes->SetSupernodes({TcpLocation()});
    CNetworkSupernodeSignIn job(&m_client, m_link, false);
    RunJob(job);
    EXPECT_EQ(LastSignInFailure(), "28 ");
    EXPECT_EQ(Logged(L"Failed to fetch the 'old' locations"), 1u);
    EXPECT_TRUE(Requests("subscribe").empty());
}

TEST_F(SupernodeJobTest, AFailingSupernodeIsRemovedAndTheNextTried) {
    ASSERT_TRUE(StartLink());
    test::RefusingPort refusing;
    const CNetworkLocation dead = test::TcpLocationOf(refusing.Address(), 0);
    m_supernodes->SetSupernodes({dead, SecondLocation()});
    CNetworkSupernodeSignIn job(&m_client, m_link, false);
    RunJob(job);
    EXPECT_EQ(Logged(L"Failed to connect to supernode [TCP " +
                     Utf8ToWide(FormatAddress(refusing.Address(), 0, false, true)) + L" 100] error [can't connect]"),
              1u);
    // LastArgs reads the latest call, so the successful second address has not reported a true
    // after the first one's false.
    EXPECT_EQ(std::get<0>(m_client.LastArgs<bool>("OnLocationUpdateFinished")), false);
    EXPECT_EQ(m_client.Calls("OnSignedInToSupernode"), 1u);
    EXPECT_EQ(m_client.Calls("SignInFailed"), 0u);
    // The refused address is dropped from the shared list, leaving the second supernode as its one
    // entry.
    const auto current = m_supernodes->GetCurrentList();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].address.sin_port, SecondLocation().address.sin_port);
    EXPECT_EQ(Logged(L"Connected to supernode [TCP "), 1u);
}

TEST_F(SupernodeJobTest, WhenAllSupernodesFailTheSignInReportsNine) {
    ASSERT_TRUE(StartLink());
    // The two supernodes fail in different ways, one by refusing the connection and the other by
    // answering with an error. Both count as a failed address, so OnLocationUpdateFinished is
    // called twice and the list ends empty, while the user sees the general text and not "busy".
    test::RefusingPort first;
    SupernodeCommands::SubscribeAnswer refusal;
    refusal.status = "error";
    refusal.error = "busy";
    m_secondCommands.SetSubscribeAnswer(refusal);
    m_supernodes->SetSupernodes({test::TcpLocationOf(first.Address(), 0), SecondLocation()});
    CNetworkSupernodeSignIn job(&m_client, m_link, false);
    RunJob(job);
    EXPECT_EQ(LastSignInFailure(), "9 Failed to locate available supernode");
    EXPECT_EQ(m_client.Calls("OnLocationUpdateFinished"), 2u);
    EXPECT_TRUE(m_supernodes->GetCurrentList().empty());
    EXPECT_EQ(m_client.Calls("BeginSessionJob"), 1u);
    EXPECT_EQ(m_client.Calls("EndSessionJob"), 1u);
}

TEST_F(SupernodeJobTest, AReSignInRefusedAsTheWrongSupernodeStopsAtOnce) {
    ASSERT_TRUE(StartLink());
    SupernodeCommands::SubscribeAnswer refusal;
    refusal.status = "error";
    // Unlike "busy", this error text ends the re-sign-in at the first address: the second
    // supernode receives nothing, and the text itself is passed on with code 9.
    refusal.error = "wrong supernode";
    m_commands.SetSubscribeAnswer(refusal);
    m_supernodes->SetSupernodes({TcpLocation(), SecondLocation()});
    CNetworkSupernodeReSignIn job(&m_client, m_link);
    RunJob(job);
    EXPECT_EQ(LastSignInFailure(), "9 wrong supernode");
    EXPECT_EQ(Logged(L"Critical reconnect failure, proceed to relogin"), 1u);
    EXPECT_TRUE(m_second.Received().empty());
    EXPECT_EQ(m_client.Calls("ResetLocationUpdate"), 1u);
}

TEST_F(SupernodeJobTest, AFailedUpdateLosesTheConnectionAndEndsItsReconnectScope) {
    ASSERT_TRUE(StartLink());
    test::RefusingPort refusing;
    m_supernodes->SetSupernodes({test::TcpLocationOf(refusing.Address(), 0)});
    // The manager is declared outside the inner block so that it outlives the job. The block
    // destroys the job before the log is read for the end of the update's scope.
    CReconnectManager reconnect(&m_client);
    {
        CNetworkSupernodeUpdate job(&m_client, m_link, reconnect, false, false);
        EXPECT_EQ(Logged(L"RM:Start sn update"), 1u);
        RunJob(job);
    }
    EXPECT_EQ(m_client.Calls("OnConnectionLost"), 1u);
    EXPECT_EQ(m_client.Calls("SignInFailed"), 0u);
    EXPECT_EQ(Logged(L"RM:Finished sn update / out of scope!"), 1u);
}

TEST_F(SupernodeJobTest, ACancelStopsTheJobBeforeTheNextAddress) {
    ASSERT_TRUE(StartLink());
    SupernodeCommands::SubscribeAnswer refusal;
    refusal.status = "error";
    refusal.error = "busy";
    m_commands.SetSubscribeAnswer(refusal);
    // The supernode holds back part of its reply, which keeps the first exchange open until
    // ReleaseHeld and gives the cancel a fixed moment to fall in.
    m_commands.SplitNextReply();
    m_supernodes->SetSupernodes({TcpLocation(), SecondLocation()});
    CNetworkSupernodeSignIn job(&m_client, m_link, false);
    // Step blocks while the reply is held, so it runs on a layer thread and leaves the test thread
    // free to cancel.
    auto call = test::CallOnLayerThread([&job] {
        job.Step();
        return true;
    });
    ASSERT_TRUE(WaitForLink([&] { return m_commands.IsHolding(); }));
    // The cancel must come before the release. The other way round, the job could read the refusal
    // and go on to the second address first.
    job.Cancel();
    m_commands.ReleaseHeld();
    ASSERT_TRUE(WaitForLink([&] { return call.IsReady(); }));
    EXPECT_TRUE(m_second.Received().empty());
    EXPECT_EQ(LastSignInFailure(), "9 Failed to locate available supernode");
}

TEST_F(SupernodeJobTest, ASignOutFailsSilently) {
    ASSERT_TRUE(StartLink());
    test::RefusingPort refusing;
    // A sign-out tries the first address and gives up: the second supernode hears nothing, the
    // controller gets no SignInFailed, and the list keeps both entries.
    m_supernodes->SetSupernodes({test::TcpLocationOf(refusing.Address(), 0), SecondLocation()});
    CNetworkSupernodeSignOut job(&m_client, m_link);
    RunJob(job);
    EXPECT_EQ(Logged(L"Failed to sign out from supernode [TCP "), 1u);
    EXPECT_TRUE(m_second.Received().empty());
    EXPECT_EQ(m_client.Calls("SignInFailed"), 0u);
    EXPECT_EQ(m_supernodes->GetCurrentList().size(), 2u);
}

// The subscription's connection becomes the link's pipe, and the keep-alives that the controller starts on the link
// once signed in flow on it.
TEST_F(SupernodeJobTest, TheFirstSignInHandsItsConnectionToTheLinkWhoseKeepAlivesThenFlowOnIt) {
    ASSERT_TRUE(StartLink());
    m_client.On("OnSignedInToSupernode", [this](bool, bool) { m_link->RestartSnKeepAlive(m_service.UdpLocation()); });
    m_supernodes->SetSupernodes({TcpLocation()});
    CNetworkSupernodeSignIn job(&m_client, m_link, true);
    RunJob(job);
    ASSERT_EQ(m_client.Calls("OnSignedInToSupernode"), 1u);
    ASSERT_TRUE(m_link->HasPipe());
    // The connection number of the subscribe is kept, so that the keep-alives can be matched to
    // the connection that carried it.
    const int pipe = Requests("subscribe")[0].connection;
    ASSERT_TRUE(CycleUntil([&] { return m_service.Count("snka") > 0; }));
    for (const auto& message : m_service.Received()) {
        if (message.contentType == "snka") {
            EXPECT_EQ(message.connection, pipe);
            EXPECT_TRUE(message.viaPipe);
        }
    }
    // The newest connection still being the pipe shows that no further one was opened for the
    // keep-alives.
    EXPECT_EQ(m_service.Host().NewestConnection(), pipe);
}

}  // namespace

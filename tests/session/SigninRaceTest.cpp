/*
 * Tests how the hive chooses between login attempts that run side by side. The hive's first step
 * posts the attempts, the fixture holds them, and a test finishes them in the order it wants
 * before stepping the hive again. Covered are the first answer winning, failures that wait for the
 * other attempt or end the race at once, the time limit, and the two cases in which the hive
 * starts again.
 */
#include <gtest/gtest.h>

#include "foundation/HexMd5.h"
#include "net/CServers.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/session/SigninHiveTest.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

class SigninRaceTest : public test::SigninHiveTest {};

TEST_F(SigninRaceTest, AnEmptyLoadServerListFinishesWithEightAtTheFirstStep) {
    // The configuration names a network but no login servers, so there is nothing to post and the
    // first step ends the hive.
    m_client.SetResult("GetServers", std::make_shared<CServers>(m_client.GetLog(), R"({"network":"talvik"})"));
    const auto hive = NewHive();
    hive->Step();
    ASSERT_TRUE(hive->IsDone());
    EXPECT_EQ(hive->GetResult(), 8);
    EXPECT_EQ(m_client.Calls("PostNetworkJob"), 0u);
    EXPECT_EQ(Logged(L"NSH Tick: can't start, no ls attempts"), 1u);
}

TEST_F(SigninRaceTest, TheFirstCookieWinsAndTheLaterAnswerIsTooLate) {
    const auto hive = NewHive();
    hive->Step();
    ASSERT_EQ(Attempts().size(), 2u);
    // The attempt posted second is finished first, with no hive step in between, so the order of
    // the answers decides and not the order of posting.
    ASSERT_TRUE(FinishAttempt(1));
    ASSERT_TRUE(FinishAttempt(0));
    EXPECT_EQ(Run(*hive), 0);
    EXPECT_EQ(Logged(L"too late"), 1u);
    // The second server answered first and alone received the logon.
    EXPECT_TRUE(LastLogonBody(m_login.first).empty());
    EXPECT_FALSE(LastLogonBody(m_login.second).empty());
}

TEST_F(SigninRaceTest, TwoFailuresWithEightEndWithEight) {
    test::RefusingPort one;
    test::RefusingPort two;
    m_login.UseServers(test::TcpLocationOf(one.Address(), 0), test::TcpLocationOf(two.Address(), 0));
    const auto hive = NewHive();
    EXPECT_EQ(Run(*hive), 8);
    // A failure can be the winner too, and one is declared even though both attempts failed.
    EXPECT_EQ(Logged(L"has won"), 1u);
}

TEST_F(SigninRaceTest, InvalidPasswordWinsAtOnceOverASlowerAttempt) {
    test::LocalLoginServer::LogonScript refusing;
    refusing.initError = "invalid password";
    m_login.first.SetLogonScript(refusing);
    // The second server never answers, so the hive can only end here by not waiting for it.
    m_login.second.StaySilent(true);
    const auto hive = NewHive();
    hive->Step();
    ASSERT_TRUE(FinishAttempt(0));
    hive->Step();
    ASSERT_TRUE(hive->IsDone());
    EXPECT_EQ(hive->GetResult(), 2);
    EXPECT_EQ(hive->GetErrorText(), "invalid password");
    EXPECT_FALSE(Attempts()[1]->IsDone());
}

TEST_F(SigninRaceTest, NoAnswerWithinFortySecondsOfVirtualTimeGivesFortyFive) {
    plat::ScopedVirtualClock clock;
    m_login.first.StaySilent(true);
    m_login.second.StaySilent(true);
    const auto hive = NewHive();
    hive->Step();
    // Both requests must have reached their servers before the clock moves, so that the time runs
    // out on attempts already waiting for an answer.
    ASSERT_TRUE(test::Eventually([&] {
        for (const auto& attempt : Attempts()) {
            attempt->Step();
        }
        return m_login.first.LogonRequests().size() == 1 && m_login.second.LogonRequests().size() == 1;
    }));
    // The limit is exclusive: at exactly 40000 ms the hive still waits, and at 40001 ms it ends
    // with 45.
    clock->Advance(40000);
    hive->Step();
    EXPECT_FALSE(hive->IsDone());
    clock->Advance(1);
    hive->Step();
    ASSERT_TRUE(hive->IsDone());
    EXPECT_EQ(hive->GetResult(), 45);
    EXPECT_EQ(Logged(L"NSH: terminate by timeout"), 1u);
}

TEST_F(SigninRaceTest, AnInvalidUserNameIsAskedAgainWithTheUserNamed) {
    test::LocalLoginServer::LogonScript script;
    script.initError = "invalid username";
    m_login.first.SetLogonScript(script);
    m_login.UseServers(m_login.first.Location(), std::nullopt);
    const auto hive = NewHive();
    hive->Step();
    // The attempt takes its refusal while the old script is in force. The script is changed before
    // the hive is stepped again, so the repeated request meets a server that accepts.
    ASSERT_TRUE(FinishAttempt(0));
    script.initError.clear();
    script.supernodes = {"127.0.0.1:5000"};
    m_login.first.SetLogonScript(script);
    EXPECT_EQ(Run(*hive), 0);
    EXPECT_EQ(Logged(L"restart ls logon: inv_user failure"), 1u);
    EXPECT_EQ(Logged(L"restart ls logon result: ok"), 1u);
    const auto requests = m_login.first.LogonRequests();
    // The refused logon_init without a user name, the repeated one with "alice" and "talvik", and
    // the logon.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].userName, "");
    EXPECT_EQ(requests[1].userName, "alice");
    EXPECT_EQ(requests[1].network, "talvik");
    EXPECT_EQ(test::CommandOf(requests[2]), "logon");
}

TEST_F(SigninRaceTest, AnUnreachableTwoFactorLocationRacesTheLoadServersInstead) {
    test::RefusingPort refusing;
    const auto hive = std::make_shared<CNetworkSigninHive>(&m_client, true, "", "123456",
                                                           test::TcpLocationOf(refusing.Address(), 0), nullptr);
    hive->Step();
    ASSERT_TRUE(FinishAttempt(0));
    // The hive is ready to start over, so the first step within Run posts attempts for the
    // ordinary login servers.
    EXPECT_EQ(hive->GetState(), SigninHiveState::NotStarted);
    EXPECT_EQ(Run(*hive), 0);
    // One attempt at the two-factor location and one for each of the two login servers.
    EXPECT_EQ(Attempts().size(), 3u);
    // Either server may win the race. The other received no logon and adds an empty text, so
    // joining them finds the body in both cases.
    const std::string body = LastLogonBody(m_login.first) + LastLogonBody(m_login.second);
    EXPECT_NE(body.find(R"("2fa":true,"2fa_code":"123456")"), std::string::npos) << body;
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/CNetworkSignout.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/session/SessionJobTest.h"

namespace {

constexpr int kValue = 5;

class SignoutTest : public test::SessionJobTest {
protected:
    std::size_t SignedOut() const { return m_client.Calls("OnSignedOut"); }
    std::tuple<int, std::string> LastSignedOut() const { return m_client.LastArgs<int, std::string>("OnSignedOut"); }
    std::wstring SilentText() const { return Utf8ToWide(FormatAddress(m_silent.UdpAddress(), 100, false, false)); }

    // A supernode that confirms the request's datagram and never answers it.
    test::LocalSupernode m_silent;
};

TEST_F(SignoutTest, ASilentSupernodeStillEndsInSignedOutAfterTheFirstFailingAddress) {
    ASSERT_TRUE(StartLink());
    MakeUdpReliable();
    m_supernodes->SetSupernodes({m_silent.UdpLocation(), TcpLocation()});
    CNetworkSignout job(&m_client, m_link, kValue);
    auto call = test::CallOnLayerThread([&job] {
        job.Step();
        return true;
    });
    // The read waits its 20 s on the clock.
    ASSERT_TRUE(CycleUntil([&] { return call.IsReady(); }, 30000));
    EXPECT_TRUE(job.IsDone());
    ASSERT_EQ(SignedOut(), 1u);
    EXPECT_EQ(LastSignedOut(), std::make_tuple(kValue, std::string()));
    EXPECT_EQ(Logged(L"Failed to sign out from supernode [" + SilentText() + L"] error [can't read]"), 1u);
    EXPECT_TRUE(Requests("unsubscribe").empty());
    EXPECT_EQ(m_supernodes->GetCurrentList().size(), 2u);
    job.Step();
    EXPECT_EQ(SignedOut(), 1u);
}

// The sign-out of an Exit: its wait for the answer ends at the limit, not after the read's own 20 s.
TEST_F(SignoutTest, AWaitLimitEndsTheSignOutAtASilentSupernodeByTheLimit) {
    constexpr plat::DWORD kLimitMs = 5000;
    ASSERT_TRUE(StartLink());
    MakeUdpReliable();
    m_supernodes->SetSupernodes({m_silent.UdpLocation()});
    CNetworkSignout job(&m_client, m_link, kValue, kLimitMs);
    const std::uint64_t start = Now();
    auto call = test::CallOnLayerThread([&job] {
        job.Step();
        return true;
    });
    ASSERT_TRUE(CycleUntil([&] { return call.IsReady(); }, kLimitMs + 1000));
    EXPECT_GE(Now() - start, kLimitMs) << "the answer is awaited up to the limit";
    ASSERT_EQ(SignedOut(), 1u);
    EXPECT_EQ(LastSignedOut(), std::make_tuple(kValue, std::string()));
    EXPECT_EQ(Logged(L"Failed to sign out from supernode [" + SilentText() + L"] error [can't read]"), 1u);
}

TEST_F(SignoutTest, AnAnsweredSignOutReportsTheValueOnce) {
    ASSERT_TRUE(StartLink());
    m_supernodes->SetSupernodes({TcpLocation()});
    CNetworkSignout job(&m_client, m_link, kValue);
    RunJob(job);
    EXPECT_EQ(Requests("unsubscribe").size(), 1u);
    EXPECT_EQ(Logged(L"Disconnected from supernode [TCP "), 1u);
    ASSERT_EQ(SignedOut(), 1u);
    EXPECT_EQ(LastSignedOut(), std::make_tuple(kValue, std::string()));
    job.Cancel();
    EXPECT_EQ(SignedOut(), 1u);
}

// Before the fix, a runner's cancel (at exit or when it is cleared) dropped the job in silence and the session stayed
// signing out.
TEST_F(SignoutTest, ASignOutCancelledByItsRunnerReportsOnce) {
    ASSERT_TRUE(StartLink());
    m_supernodes->SetSupernodes({TcpLocation()});
    test::RunnerOnExecutor runner;
    auto job = std::make_shared<CNetworkSignout>(&m_client, m_link, kValue);
    // A runner that is exiting cancels what it is handed instead of stepping it.
    runner.Runner()->SetExiting();
    runner.Runner()->AddJob(job);
    ASSERT_TRUE(CycleUntil([&] { return job->IsDone(); }));
    ASSERT_EQ(SignedOut(), 1u);
    EXPECT_EQ(LastSignedOut(), std::make_tuple(kValue, std::string()));
    job->Cancel();
    job->Step();
    EXPECT_EQ(SignedOut(), 1u);
    EXPECT_TRUE(Requests("unsubscribe").empty());
    runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done); });
}

}  // namespace

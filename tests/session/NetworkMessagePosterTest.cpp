/*
 * Drives the message poster across one, two or three local login servers and checks which servers
 * it asks, in what order, and which result it ends with. The poster hands its requests to the
 * client through PostNetworkJob; the fixture collects them and steps them itself, in place of a
 * network runner. Each test scripts the servers' answers first, then runs the poster and reads the
 * requests, the log and the load server manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CNetworkMessagePoster.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/session/ScriptedServerRequest.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::LocalLoginServer;
using test::ScriptedServerRequest;
using Answer = LocalLoginServer::CommandAnswer;
using Poster = CNetworkMessagePoster<ScriptedServerRequest>;

constexpr const char* kCommand = "get_channel_admins";

// The poster over the local service's login servers, with the request jobs it posts stepped by the test as the
// network runner would step them.
class NetworkMessagePosterTest : public test::LoginServiceTest {
protected:
    NetworkMessagePosterTest() {
        m_client.On("PostNetworkJob", [this](const std::shared_ptr<CNetworkJob>& job) {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(job);
            return true;
        });
    }

    // The load servers, in this order.
    void UseServers(const std::vector<CNetworkLocation>& servers) {
        // The first location becomes the configured login address and the others follow as the
        // downloaded list, so `servers` must not be empty. This builds a new CServers, which is
        // why the manager is fetched after it.
        m_login.UseServers(servers.front(), std::nullopt);
        m_login.servers->GetLoadServerManager()->SetDownloaded(
            servers.front(), std::vector<CNetworkLocation>(servers.begin() + 1, servers.end()), false);
    }

    std::shared_ptr<Poster> NewPoster() {
        auto request = std::make_shared<ScriptedServerRequest>(&m_client, kCommand, nullptr);
        return std::make_shared<Poster>(&m_client, request, nullptr);
    }

    // Steps the poster and every request until the poster is done; its result.
    int Run(Poster& poster) {
        // Requests are stepped before the poster in each round, so the poster can act on a result
        // in the round that produced it. A request posted by the poster gets its first step in the
        // next round.
        EXPECT_TRUE(test::Eventually([&] {
            for (const auto& job : Jobs()) {
                if (!job->IsDone()) {
                    job->Step();
                }
            }
            poster.Step();
            return poster.IsDone();
        }));
        return poster.GetResult();
    }

    // Returns a copy, so the caller steps jobs without holding the lock. A post made during such a
    // step takes the same non-recursive mutex, and would also disturb a loop over m_jobs itself.
    std::vector<std::shared_ptr<CNetworkJob>> Jobs() {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }

    std::wstring AddressOf(LocalLoginServer& server) {
        return Utf8ToWide(FormatAddress(server.TcpAddress(), 0, false, true));
    }

    LocalLoginServer m_third{m_config};
    std::mutex m_mutex;
    // Declared last and so destroyed first: the collected requests go before the servers and
    // before the client they point to.
    std::vector<std::shared_ptr<CNetworkJob>> m_jobs;
};

// The configuration has no login address and nothing was downloaded, so a single Step must end the
// poster.
TEST_F(NetworkMessagePosterTest, AnEmptyLoadServerListFinishesWithEightWithoutARequest) {
    m_client.SetResult("GetServers", std::make_shared<CServers>(m_client.GetLog(), R"({"network":"talvik"})"));
    auto poster = NewPoster();
    poster->Step();
    EXPECT_TRUE(poster->IsDone());
    EXPECT_EQ(poster->GetResult(), 8);
    EXPECT_TRUE(Jobs().empty());
}

// The refused first server makes the poster move on, but 22 is an answer from a working server: it
// ends the search, is logged as "ok" and makes the second server the current one.
TEST_F(NetworkMessagePosterTest, AServerErrorFinishesThePosterAndTheServerCountsAsWorking) {
    m_login.first.AnswerCommand(kCommand, Answer::Refuse);
    m_login.second.AnswerCommand(kCommand, Answer::Reply, R"({"result":22})");
    auto poster = NewPoster();
    EXPECT_EQ(Run(*poster), 22);
    EXPECT_EQ(m_login.second.Requests(kCommand), 1u);
    ASSERT_NE(poster->GetFinishedRequest(), nullptr);
    EXPECT_EQ(poster->GetFinishedRequest()->ServerAddress().text, m_login.second.Location().text);
    EXPECT_EQ(Logged(L"ls " + AddressOf(m_login.second) + L" result ok"), 1u);
    EXPECT_EQ(m_login.servers->GetLoadServerManager()->GetCurrentAddress(), WideToUtf8(AddressOf(m_login.second)));
}

// Unlike 22 in the test above, 39 sends the poster on to the next server. Three servers therefore
// mean three requests, one each, and the third server's 39 is the result.
TEST_F(NetworkMessagePosterTest, ServersFailingWithTlsRequiredAreEachTriedInOrderAndTheLastCodeStays) {
    UseServers({m_login.first.Location(), m_login.second.Location(), m_third.Location()});
    for (LocalLoginServer* server : {&m_login.first, &m_login.second, &m_third}) {
        server->AnswerCommand(kCommand, Answer::Reply, R"({"result":39})");
    }
    auto poster = NewPoster();
    EXPECT_EQ(Run(*poster), 39);
    ASSERT_EQ(Jobs().size(), 3u);
    const std::vector<LocalLoginServer*> order = {&m_login.first, &m_login.second, &m_third};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::dynamic_pointer_cast<ScriptedServerRequest>(Jobs()[i])->ServerAddress().text,
                  order[i]->Location().text);
        EXPECT_EQ(order[i]->Requests(kCommand), 1u);
        EXPECT_EQ(Logged(L"ls " + AddressOf(*order[i]) + L" result FAILED"), 1u);
    }
}

TEST_F(NetworkMessagePosterTest, ARequestFinishingAfterThePosterWentAwayReportsToNobody) {
    m_login.first.AnswerCommand(kCommand, Answer::Reply, R"({"result":0})");
    auto poster = NewPoster();
    poster->Step();
    ASSERT_EQ(Jobs().size(), 1u);
    // Drops the test's reference to the poster while m_jobs still holds the request, which must
    // then reach its own result of 0 without it.
    poster.reset();
    const auto job = Jobs().front();
    EXPECT_TRUE(test::Eventually([&] {
        job->Step();
        return job->IsDone();
    }));
    EXPECT_EQ(std::dynamic_pointer_cast<CNetworkJobWithCB>(job)->GetResult(), 0);
}

}  // namespace

/*
 * Checks how a lookup of a name's network locations asks a local supernode and what it makes of
 * the answer, of silence and of failure. The fixture gives the client a supernode list and the
 * service a table that knows bob. A test then either steps a job itself, through StepUntil, or
 * runs RunAndGetLocations on a layer thread while its own thread waits in WaitForLink. The outcome
 * is read from the job's result, from the log and from the requests the service received.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "session/CNetworkLocationGet.h"
#include "session/CSnManager.h"
#include "tests/session/SupernodeExchangeTest.h"
#include "tests/support/RefusingPort.h"

namespace {

class CNetworkLocationGetTest : public test::SupernodeExchangeTest {
protected:
    CNetworkLocationGetTest() {
        m_client.SetResult("GetSnManager", m_supernodes);
        m_supernodes->SetSupernodes({TcpLocation()});
        // The empty text is no location: a lookup of bob yields two, the first by UDP with rank 0,
        // the second by TCP with rank 30.
        m_commands.SetLocations("bob", {"127.0.0.1:41000", "", "TCP 127.0.0.1:41001 30"});
    }

    std::shared_ptr<CNetworkLocationGet> NewJob(const std::string& name = "bob", bool channel = false) {
        return std::make_shared<CNetworkLocationGet>(&m_client, m_link, name, channel);
    }

    // Steps the job, as its runner does, until `done` holds or the job is done.
    static bool StepUntil(CNetworkLocationGet& job, const std::function<bool()>& done) {
        // A job that ends early stops the wait as well, so true does not prove that `done` held.
        // With a `done` that stays false the job is simply stepped to its end.
        return test::Eventually([&] {
            job.Step();
            return done() || job.IsDone();
        });
    }

    static std::vector<std::string> Texts(const std::vector<CNetworkLocation>& locations) {
        std::vector<std::string> texts;
        for (const auto& location : locations) {
            texts.push_back(FormatAddress(location.address, location.rank, location.tcp, false));
        }
        return texts;
    }

    std::shared_ptr<CSnManager> m_supernodes = std::make_shared<CSnManager>();
};

TEST_F(CNetworkLocationGetTest, TheBodiesEscapeTheName) {
    // A channel is asked for by another command with its own field: the name goes into "name", not
    // "username", and there is no "find_channel" flag.
    const struct {
        const char* name;
        bool channel;
        const char* body;
    } cases[] = {
        {"bob", false, R"({"command":"find_node","username":"bob","find_channel":false})"},
        {R"(b"o\b)", false, R"({"command":"find_node","username":"b\"o\\b","find_channel":false})"},
        {R"(o"p\s)", true, R"({"command":"find_channel","name":"o\"p\\s"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(NewJob(c.name, c.channel)->BuildRequest(), c.body);
    }
    // The same awkward name once more over the connection: the service must receive the text that
    // BuildRequest gave, under alice's name.
    const auto job = NewJob(R"(b"o\b)");
    ASSERT_TRUE(StepUntil(*job, [&] { return !Requests("find_node").empty(); }));
    EXPECT_EQ(Requests("find_node")[0].body, cases[1].body);
    EXPECT_EQ(Requests("find_node")[0].userName, "alice");
}

TEST_F(CNetworkLocationGetTest, TheLocationsOfTheReplyAreFound) {
    auto call = test::CallOnLayerThread([&] {
        std::vector<CNetworkLocation> found;
        const bool ok = NewJob()->RunAndGetLocations(found);
        return std::make_pair(ok, found);
    });
    ASSERT_TRUE(WaitForLink([&] { return call.IsReady(); }));
    const auto [ok, found] = call.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texts(found), (std::vector<std::string>{"UDP 127.0.0.1:41000 0", "TCP 127.0.0.1:41001 30"}));
}

TEST_F(CNetworkLocationGetTest, ANameTheSupernodeDoesNotKnowFailsTheLookup) {
    // The service's table has no such name. The job must still finish, and the failure shows as an
    // empty list.
    const auto job = NewJob("nobody");
    ASSERT_TRUE(StepUntil(*job, [] { return false; }));
    std::vector<CNetworkLocation> found;
    job->GetLocations(found);
    EXPECT_TRUE(found.empty());
}

TEST_F(CNetworkLocationGetTest, TryingAllDropsARefusingSupernodeAndAsksTheNext) {
    test::RefusingPort refusing;
    for (const bool tryAll : {false, true}) {
        SCOPED_TRACE(tryAll);
        // The list is set anew in each pass because the pass before dropped the refusing supernode
        // from it. That one stands first, so it is met before the working one.
        m_supernodes->SetSupernodes({test::TcpLocationOf(refusing.Address(), 0), TcpLocation()});
        const auto job = NewJob();
        if (tryAll) {
            job->TryAllSupernodes();
        }
        std::vector<CNetworkLocation> found;
        auto call = test::CallOnLayerThread([&] { return job->RunAndGetLocations(found); });
        ASSERT_TRUE(WaitForLink([&] { return call.IsReady(); }));
        EXPECT_EQ(call.get(), tryAll);
        EXPECT_EQ(found.size(), tryAll ? 2u : 0u);
        // The refusing supernode is gone from the current list either way.
        ASSERT_EQ(m_supernodes->GetCurrentList().size(), 1u);
        EXPECT_EQ(m_supernodes->GetCurrentList()[0].address.sin_port, m_service.TcpAddress().sin_port);
    }
    // The two passes add up to one failure and one request: without TryAllSupernodes the job gives
    // up at the refusal and asks nobody, with it the refusal is passed over and the second
    // supernode is asked.
    EXPECT_EQ(Logged(L"Failed to get bob's locations: cannot connect"), 1u);
    EXPECT_EQ(Requests("find_node").size(), 1u);
}

TEST_F(CNetworkLocationGetTest, WithoutASupernodeTheLookupFails) {
    m_supernodes->Clear();
    const auto job = NewJob();
    job->Step();
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(Logged(L"Failed to get bob's locations: no sn available"), 1u);
}

TEST_F(CNetworkLocationGetTest, AReplySplitOverTwoSegmentsIsReadWhole) {
    m_commands.SplitNextReply();
    const auto job = NewJob();
    ASSERT_TRUE(StepUntil(*job, [&] { return m_commands.IsHolding(); }));
    // Twenty steps with part of the reply there must neither finish the job nor fail it.
    for (int i = 0; i < 20; ++i) {
        job->Step();
    }
    EXPECT_FALSE(job->IsDone());
    m_commands.ReleaseHeld();
    ASSERT_TRUE(StepUntil(*job, [] { return false; }));
    std::vector<CNetworkLocation> found;
    job->GetLocations(found);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(CNetworkLocationGetTest, ALookupDuringACancelledSignInFailsAtItsFirstStep) {
    m_client.SetResult("IsOfflineModeEnabled", true);
    const auto job = NewJob();
    job->Step();
    EXPECT_TRUE(job->IsDone());
    std::vector<CNetworkLocation> found;
    // The job is already done, so this call can run on the test's own thread: it has nothing to
    // wait for and returns false.
    EXPECT_FALSE(job->RunAndGetLocations(found));
    EXPECT_TRUE(m_service.Received().empty());
}

// The limit counts from the send: a reply that never completes fails the lookup 40 s after it.
TEST_F(CNetworkLocationGetTest, TheFortySecondLimitCountsFromTheSend) {
    const auto job = NewJob();
    // These 30 s pass before the first step, thus before the request is sent. Were they counted,
    // the job would be over its limit at the next check.
    AdvanceBy(30000);
    m_commands.SplitNextReply();
    ASSERT_TRUE(StepUntil(*job, [&] { return m_commands.IsHolding(); }));
    job->Step();
    // At exactly 40000 ms after the send, 70000 ms after the job was made, it still waits; one
    // millisecond more ends it.
    AdvanceBy(40000);
    job->Step();
    EXPECT_FALSE(job->IsDone());
    AdvanceBy(1);
    job->Step();
    EXPECT_TRUE(job->IsDone());
    std::vector<CNetworkLocation> found;
    job->GetLocations(found);
    EXPECT_TRUE(found.empty());
}

}  // namespace

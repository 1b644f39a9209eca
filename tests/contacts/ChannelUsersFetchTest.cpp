/*
 * Checks how a channel shares one fetch of its users among several waiters, with jobs that end
 * when the test calls Finish. The fixture's factory gives each new job the consequence it received
 * and stores the job in m_jobs, so the size of m_jobs is the number of fetches begun. Finish
 * invokes that consequence, which leads to OnJobDone on the waiters with the job and its code.
 * RequestUsers answers true when a fetch has already ended, and then the waiter is not called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "contacts/CBManager.h"
#include "contacts/CChannelRequestGenerator.h"
#include "net/CNetworkJob.h"
#include "net/IConsequence.h"
#include "net/INetworkJobCB.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

// A users fetch that the test ends by hand: it keeps the consequence its maker was given.
class ScriptedJob : public CNetworkJob, public std::enable_shared_from_this<ScriptedJob> {
public:
    explicit ScriptedJob(std::unique_ptr<IConsequence> consequence) : m_consequence(std::move(consequence)) {}
    // Stepping and cancelling do nothing and IsDone stays false, so a fetch can end through Finish
    // alone and the test decides when.
    void Step() override {}
    bool IsDone() const override { return false; }
    void Cancel() override {}
    // shared_from_this needs a shared_ptr that already owns the job, which the fixture's
    // make_shared provides; a job on the stack would throw here.
    void Finish(int code) { m_consequence->Invoke(shared_from_this(), code); }

private:
    std::unique_ptr<IConsequence> m_consequence;
};

// Records every completion; may run a reaction inside the first one.
class Waiter : public INetworkJobCB {
public:
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override {
        completions.emplace_back(job, code);
        if (reaction) {
            // The exchange empties reaction before running it, so a completion that arrives during
            // the reaction cannot start it again. The completion is recorded first and is
            // therefore visible to the reaction.
            std::exchange(reaction, nullptr)();
        }
    }

    std::vector<std::pair<std::shared_ptr<CNetworkJob>, int>> completions;
    std::function<void()> reaction;
};

class ChannelUsersFetch : public test::BuddyListFixture {
protected:
    void SetUp() override {
        BuddyListFixture::SetUp();
        m_client.SetResult("PostNetworkJob", true);
        m_channel = AddChannel(L"ops");
    }

    BUDDY_::CBuddyList::Services Services() override {
        auto services = test::QuietBuddyListServices();
        // Captures this and reads m_channel when a request is made, because m_channel is assigned
        // only after the base SetUp has run.
        services.makeChannelUsersRequest = [this](const std::shared_ptr<BUDDY_::CChannel>& channel,
                                                  std::unique_ptr<IConsequence> callback) {
            EXPECT_EQ(channel, m_channel);
            m_jobs.push_back(std::make_shared<ScriptedJob>(std::move(callback)));
            return m_jobs.back();
        };
        return services;
    }

    bool Request(const std::shared_ptr<Waiter>& waiter) {
        return m_channel->RequestUsers(&m_client, m_channel, waiter);
    }

    std::shared_ptr<BUDDY_::CChannel> m_channel;
    std::vector<std::shared_ptr<ScriptedJob>> m_jobs;
};

TEST_F(ChannelUsersFetch, WaitersShareOneFetchAndLaterRequestsAnswerAtOnce) {
    const auto first = std::make_shared<Waiter>();
    const auto second = std::make_shared<Waiter>();
    EXPECT_FALSE(Request(first));
    // The second waiter joins the fetch already running: its answer is false too, but no further
    // job is made or posted.
    EXPECT_FALSE(Request(second));
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_EQ(m_client.Calls("PostNetworkJob"), 1u);

    // The code reaches the waiters unchanged. A fetch that ended with 5 still counts as ended, so
    // the third request below is answered at once.
    m_jobs[0]->Finish(5);
    for (const auto& waiter : {first, second}) {
        ASSERT_EQ(waiter->completions.size(), 1u);
        EXPECT_EQ(waiter->completions[0].first, m_jobs[0]);
        EXPECT_EQ(waiter->completions[0].second, 5);
    }
    const auto third = std::make_shared<Waiter>();
    EXPECT_TRUE(Request(third));
    EXPECT_TRUE(third->completions.empty());
    EXPECT_EQ(m_jobs.size(), 1u);
}

TEST_F(ChannelUsersFetch, CancellingCompletesTheWaitersWith36AndTheNextRequestFetchesAnew) {
    // Users set directly do not count as a fetch, since the request below still answers false.
    // They also give the null check after the cancel something to prove.
    m_channel->SetUsers(std::make_shared<BUDDY_::CChannel::Users>(1, BUDDY_::ChannelUserData(L"anna")));
    const auto waiter = std::make_shared<Waiter>();
    EXPECT_FALSE(Request(waiter));
    m_channel->CancelRequests();
    ASSERT_EQ(waiter->completions.size(), 1u);
    EXPECT_EQ(waiter->completions[0].second, CBManager::kCancelled);
    EXPECT_EQ(m_channel->GetUsers(), nullptr);

    EXPECT_FALSE(Request(waiter));
    EXPECT_EQ(m_jobs.size(), 2u);
    // The cancelled job keeps its place as m_jobs[0], so the new fetch is m_jobs[1]. Its
    // completion is the waiter's second.
    m_jobs[1]->Finish(0);
    ASSERT_EQ(waiter->completions.size(), 2u);
    EXPECT_EQ(waiter->completions[1].second, 0);
    EXPECT_TRUE(Request(waiter));
}

TEST_F(ChannelUsersFetch, AWaiterThatRequestsAgainInsideItsCompletionIsAnsweredAtOnce) {
    const auto waiter = std::make_shared<Waiter>();
    bool answer = false;
    waiter->reaction = [&] { answer = Request(waiter); };
    EXPECT_FALSE(Request(waiter));
    m_jobs[0]->Finish(0);
    // True shows that the fetch is marked as ended before the waiters are called; otherwise this
    // inner request would have to wait again.
    EXPECT_TRUE(answer);
    EXPECT_EQ(waiter->completions.size(), 1u);
}

TEST_F(ChannelUsersFetch, AFetchThatCannotBePostedEndsAtOnce) {
    m_client.SetResult("PostNetworkJob", false);
    const auto waiter = std::make_shared<Waiter>();
    EXPECT_FALSE(Request(waiter));
    // When posting is refused, the waiter is completed before RequestUsers returns, although the
    // answer is false. A caller must be ready for its completion inside the call.
    ASSERT_EQ(waiter->completions.size(), 1u);
    EXPECT_EQ(waiter->completions[0].second, BUDDY_::CChannelRequestGenerator::kNotSent);
}

TEST(ChannelUsersFetchOutsideAList, EndsAtOnceWithoutAJob) {
    test::RecordingClient client;
    // This channel is built directly and belongs to no buddy list, so the waiter gets the same
    // code as for a refused post, without any attempt to post.
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 0, std::make_shared<THREAD_MISC::CLock>());
    const auto waiter = std::make_shared<Waiter>();
    EXPECT_FALSE(channel->RequestUsers(&client, channel, waiter));
    ASSERT_EQ(waiter->completions.size(), 1u);
    EXPECT_EQ(waiter->completions[0].second, BUDDY_::CChannelRequestGenerator::kNotSent);
    EXPECT_EQ(client.Calls("PostNetworkJob"), 0u);
}

}  // namespace

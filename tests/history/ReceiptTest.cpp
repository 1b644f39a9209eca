/*
 * Sends message status receipts over a link on virtual time and checks what a played peer gets
 * from them. A receipt goes to the job runner, its end handler counts it and passes it to the
 * resend rule, and a second try comes back through the client's PostNetworkJob handler to the same
 * runner. The tests compare the JSON bodies that reached the peer with the list of posted
 * receipts. That list and the end counter are used from two threads, hence the mutex and the
 * atomic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryItemImage.h"
#include "history/CNetworkMessageStatus.h"
#include "history/ResendReceipt.h"
#include "net/CRsa.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/PlayedPeer.h"

namespace {

using test::PeerAnswer;

// The client's fixed answer to ToServerTime. It comes out as "ts" in the expected bodies, which
// can therefore be compared as whole strings.
constexpr std::int64_t kServerNow = 1700000000;

// Alice's receipts to bob, whom the local service plays at a location of his own, through her link on virtual
// time; the receipts run on a job runner, and their ends go to the history's resend rule, whose second tries the
// runner takes too.
class ReceiptTest : public test::LinkTest {
protected:
    ReceiptTest() {
        AnswerAsAlice(m_runner.Runner(), test::SharedKeyPair(1024));
        m_client.SetResult("ToServerTime", kServerNow);
        m_client.On("PostNetworkJob", [this](const std::shared_ptr<CNetworkJob>& job) {
            // Noted before the runner gets it, or a second try could end while Posted does not
            // list it yet. Only receipts may be posted here: the cast gives null for another kind
            // of job, and Send calls IsDone on each kept pointer.
            Keep(std::dynamic_pointer_cast<CNetworkMessageStatus>(job));
            m_runner.Runner()->AddJob(job);
            return true;
        });
        m_bob->SetLocations({m_peer.UdpLocation(5)});
        m_bob->SetPublicKey(test::PublicHalf(*m_peer.KeyPair()));
        m_service.AddPeer(m_peer);
        m_image->SetUniqueServerId("srv-1");
    }
    void SetUp() override { StartForPeers(); }
    void TearDown() override {
        // Stop is given the means to turn the link's loop until its condition holds, with a limit
        // of 30000, since time here moves only by cycling.
        m_runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done, 30000); });
    }

    // Builds a receipt without sending it. Its handler raises the count that Send compares with
    // the number of posted receipts, so the end of a second try has to be counted too.
    std::shared_ptr<CNetworkMessageStatus> Receipt(int kind, int status) {
        return std::make_shared<CNetworkMessageStatus>(
            &m_client, m_bob, m_image, kind, status,
            [this](const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted) {
                ++m_ended;
                history::ResendReceipt(&m_client, receipt, accepted);
            });
    }
    // Runs the receipt and every second try it leads to until all have ended.
    bool Send(const std::shared_ptr<CNetworkMessageStatus>& receipt) {
        Keep(receipt);
        m_runner.Runner()->AddJob(receipt);
        // The list is copied once per check, so that both halves of the condition look at the same
        // receipts. An accepted receipt ends the wait at one posted and one ended, a receipt
        // refused twice at two and two.
        return CycleUntil([&] {
            const auto posted = Posted();
            return std::all_of(posted.begin(), posted.end(), [](const auto& job) { return job->IsDone(); }) &&
                   m_ended == posted.size();
        });
    }
    void Keep(const std::shared_ptr<CNetworkMessageStatus>& receipt) {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(receipt);
    }
    std::vector<std::shared_ptr<CNetworkMessageStatus>> Posted() const {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    // The receipts that reached bob, a resent request once.
    std::vector<std::string> AtBob() const { return m_peer.BodiesOf("receipt"); }

    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<CHistoryItemImage> m_image = std::make_shared<CHistoryItemImage>();
    test::PlayedPeer m_peer{"bob", test::SharedKeyPair(2048)};
    test::RunnerOnExecutor m_runner;
    // Every receipt sent, the second tries added on the runner's thread.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CNetworkMessageStatus>> m_posted;
    std::atomic<std::size_t> m_ended = 0;
};

TEST_F(ReceiptTest, AViewedImageIsToldOnceAndNotAgainAfterTheLinkRestarts) {
    ASSERT_TRUE(Send(Receipt(CNetworkMessageStatus::kImage, CNetworkMessageStatus::kViewed)));
    ASSERT_EQ(AtBob(),
              std::vector<std::string>{
                  R"({"command":"receipt","for":"image","id":"srv-1","to":"bob","ts":1700000000,"status":"viewed"})"});
    EXPECT_EQ(Posted().size(), 1u) << "no second try";

    StopLink();
    ASSERT_TRUE(StartLink());
    MakeUdpReliable();
    ConnectPipe();
    // The condition never holds, so the link runs for the full 5000. A receipt still queued from
    // before the restart would reach bob in that time and raise the count to 2.
    CycleUntil([] { return false; }, 5000);
    EXPECT_EQ(AtBob().size(), 1u);
}

// A refused receipt is tried once more with its first time stamp; the second try failing ends it.
TEST_F(ReceiptTest, ARefusedReceiptIsTriedExactlyOnceMore) {
    m_peer.SetAnswer(PeerAnswer::Error, "not found");
    ASSERT_TRUE(Send(Receipt(CNetworkMessageStatus::kText, CNetworkMessageStatus::kReceived)));
    const auto posted = Posted();
    // Two and not three: the peer refuses the second try as well, and nothing more is posted for
    // it.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_FALSE(posted[0]->IsRetry());
    EXPECT_TRUE(posted[1]->IsRetry());
    const auto bodies = AtBob();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(
        bodies[0],
        R"({"command":"receipt","for":"text_message","id":"srv-1","to":"bob","ts":1700000000,"status":"received"})");
    EXPECT_EQ(Logged(L"Can't send MessageStatus (not found) to bob"), 2u);
}

TEST_F(ReceiptTest, KindsAndStatusesHaveTheirNames) {
    struct Case {
        int kind;
        int status;
        const char* forText;
        const char* statusText;
    };
    // Kinds 3 and 32 have no name of their own and come out as "audio". Statuses 0 and 5, just
    // outside the named 1 to 4, come out as an empty text.
    for (const Case& c :
         {Case{1, 1, "audio", "received"}, Case{2, 3, "alert", "error_fatal"}, Case{8, 4, "location", "error_resend"},
          Case{16, 2, "text_message", "viewed"}, Case{3, 0, "audio", ""}, Case{32, 5, "audio", ""}}) {
        const auto body = Receipt(c.kind, c.status)->GetBody();
        EXPECT_NE(body.find(std::string("\"for\":\"") + c.forText + "\""), std::string::npos) << body;
        // The key and both quotes are part of the searched text, so an unnamed status must still
        // be present as an empty string and not be left out of the body.
        EXPECT_NE(body.find(std::string("\"status\":\"") + c.statusText + "\""), std::string::npos) << body;
    }
}

}  // namespace

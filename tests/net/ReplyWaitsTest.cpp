/*
 * Checks how replies reach the subscriptions that wait for them under an id, and when those waits
 * end. Insert makes a wait without a subscription, Attach supplies one and makes the wait if there
 * is none, Route hands a reply over or keeps it, and Expire ends the waits whose time has run out.
 * The table is given the time as an argument, so the tests pass kStart plus an offset and never
 * sleep.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "net/DueTicks.h"
#include "net/ReplyWaitTable.h"
#include "tests/net/RecordingSocketSubscription.h"

namespace {

using test::RecordingSocketSubscription;

constexpr std::uint64_t kStart = 1000000;

class LinkReplyWaits : public ::testing::Test {
protected:
    bool Route(const std::string& id, const std::string& reply, std::uint64_t now = kStart) {
        const auto bytes = MakeSharedBytes({reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()});
        return m_waits.Route(id, bytes, bytes->size(), now, m_stop);
    }
    // The caller must hold on to the result if the subscription is to be told anything, since the
    // table does not keep it alive.
    std::shared_ptr<RecordingSocketSubscription> Attach(const std::string& id, std::uint32_t timeoutMs = 10000,
                                                        std::uint64_t now = kStart) {
        auto subscription = std::make_shared<RecordingSocketSubscription>();
        m_waits.Attach(id, subscription, timeoutMs, now);
        return subscription;
    }

    std::atomic<bool> m_stop = false;
    ReplyWaitTable m_waits{nullptr};
};

// Ids are compared in full and by case: neither "C1" nor the shorter "c" finds the wait for "c1".
TEST_F(LinkReplyWaits, AReplyWithoutAWaitIsNotRouted) {
    EXPECT_FALSE(Route("c1", "reply"));
    m_waits.Insert("c1", kStart);
    EXPECT_FALSE(Route("C1", "reply"));
    EXPECT_FALSE(Route("c", "reply"));
    EXPECT_TRUE(Route("c1", "reply"));
}

// Replies that come before anyone waits are kept and handed over, in order, at the attachment; the wait then keeps
// no subscription, so that the next reply is kept again.
TEST_F(LinkReplyWaits, RepliesBeforeTheAttachmentAreHandedOverAtIt) {
    m_waits.Insert("c1", kStart);
    ASSERT_TRUE(Route("c1", "first"));
    ASSERT_TRUE(Route("c1", "second"));
    const auto subscription = Attach("c1");
    EXPECT_EQ(subscription->Packets(), (std::vector<std::string>{"first", "second"}));

    ASSERT_TRUE(Route("c1", "third"));
    EXPECT_EQ(subscription->Packets().size(), 2u);
    const auto next = Attach("c1");
    EXPECT_EQ(next->Packets(), std::vector<std::string>{"third"});
    EXPECT_EQ(subscription->Packets().size(), 2u);
}

TEST_F(LinkReplyWaits, AnAttachedSubscriptionGetsOneReplyPerAttachment) {
    const auto subscription = Attach("c1");
    ASSERT_TRUE(Route("c1", "first"));
    ASSERT_TRUE(Route("c1", "second"));
    EXPECT_EQ(subscription->Packets(), std::vector<std::string>{"first"});
    // Attaching the same subscription again fetches "second", which was kept because the first
    // reply had used up the earlier attachment.
    m_waits.Attach("c1", subscription, 10000, kStart);
    EXPECT_EQ(subscription->Packets(), (std::vector<std::string>{"first", "second"}));
}

// The time-out must be exceeded, not just reached: at 5000 ms the wait still stands, at 5001 it
// ends with ServerError. It is then gone from the table, so a late reply finds nothing.
TEST_F(LinkReplyWaits, AWaitEndsWhenNothingHappensForItsTimeOut) {
    const auto subscription = Attach("c1", 5000);
    m_waits.Expire(kStart + 5000, m_stop);
    EXPECT_TRUE(subscription->ReadFailures().empty());
    m_waits.Expire(kStart + 5001, m_stop);
    EXPECT_EQ(subscription->ReadFailures(), std::vector{ConnectionResult::ServerError});
    EXPECT_FALSE(Route("c1", "late"));
}

TEST_F(LinkReplyWaits, ARoutedReplyAndAnAttachmentRestartTheWait) {
    m_waits.Insert("c1", kStart);
    // The reply at +20000 moves the end of the 30 s wait to +50000, and expiring at exactly that
    // time keeps it. The attachment then allows 5 s, up to +55000, and the reply at that moment
    // extends it to +60000. At +60001 the wait is over.
    ASSERT_TRUE(Route("c1", "reply", kStart + 20000));
    m_waits.Expire(kStart + 50000, m_stop);
    const auto subscription = Attach("c1", 5000, kStart + 50000);
    ASSERT_EQ(subscription->Packets().size(), 1u);
    m_waits.Expire(kStart + 55000, m_stop);
    EXPECT_TRUE(Route("c1", "again", kStart + 55000));
    m_waits.Expire(kStart + 60001, m_stop);
    EXPECT_FALSE(Route("c1", "late", kStart + 60001));
}

// The wait made for every message sent lasts 30 s; a time-out of 0 means the same for a new wait, and ends an
// existing one at the next expiry.
TEST_F(LinkReplyWaits, TheDefaultTimeOutIsThirtySecondsAndZeroEndsAnExistingWait) {
    m_waits.Insert("sent", kStart);
    const auto fresh = Attach("fresh", 0);
    m_waits.Expire(kStart + 30000, m_stop);
    EXPECT_TRUE(fresh->ReadFailures().empty());
    m_waits.Expire(kStart + 30001, m_stop);
    EXPECT_EQ(fresh->ReadFailures().size(), 1u);
    EXPECT_FALSE(Route("sent", "late"));

    m_waits.Insert("ended", kStart);
    // The 0 replaces what was left of the 30 s, so the wait is already over one millisecond after
    // the attachment, at +101.
    const auto ended = Attach("ended", 0, kStart + 100);
    m_waits.Expire(kStart + 101, m_stop);
    EXPECT_EQ(ended->ReadFailures().size(), 1u);
}

// The table falls due when its earliest wait ends: a routed reply or an attachment puts that off.
TEST_F(LinkReplyWaits, TheTableFallsDueWhenItsEarliestWaitEnds) {
    EXPECT_EQ(m_waits.NextDue(m_stop), net::kNeverDue);
    m_waits.Insert("sent", kStart);
    // The extra millisecond matches Expire, which ends a wait only after its time-out has been
    // exceeded.
    EXPECT_EQ(m_waits.NextDue(m_stop), kStart + 30001);
    // The subscription is dropped at once, yet its wait still counts. It falls due at 100 + 5000 +
    // 1 = 5101, and the reply at +3000 moves that to 8001. Once it has expired, the wait for
    // "sent" is the earliest again.
    Attach("c1", 5000, kStart + 100);
    EXPECT_EQ(m_waits.NextDue(m_stop), kStart + 5101);
    ASSERT_TRUE(Route("c1", "reply", kStart + 3000));
    EXPECT_EQ(m_waits.NextDue(m_stop), kStart + 8001);
    m_waits.Expire(kStart + 8001, m_stop);
    EXPECT_EQ(m_waits.NextDue(m_stop), kStart + 30001);
    m_waits.Forget("sent");
    EXPECT_EQ(m_waits.NextDue(m_stop), net::kNeverDue);
}

TEST_F(LinkReplyWaits, ForgetAndDetachReachTheNewestWaitOfAnId) {
    const auto older = Attach("c1");
    // Insert adds a second wait under the same id rather than replacing the first. Forget removes
    // that newer one, so the reply reaches the older subscription.
    m_waits.Insert("c1", kStart);
    m_waits.Forget("c1");
    ASSERT_TRUE(Route("c1", "first"));
    EXPECT_EQ(older->Packets(), std::vector<std::string>{"first"});

    const auto detached = Attach("c1");
    // Detach takes away the subscription but leaves the wait: the next reply is still accepted and
    // kept, and when the wait expires there is nobody to tell.
    m_waits.Detach("c1");
    ASSERT_TRUE(Route("c1", "second"));
    EXPECT_TRUE(detached->Packets().empty());
    m_waits.Expire(kStart + 10001, m_stop);
    EXPECT_TRUE(detached->ReadFailures().empty());
}

// Held weakly: a reply for a subscription that is gone is kept for the next one.
TEST_F(LinkReplyWaits, ASubscriptionThatIsGoneIsNotTold) {
    auto gone = Attach("c1");
    gone.reset();
    ASSERT_TRUE(Route("c1", "reply"));
    const auto next = Attach("c1");
    EXPECT_EQ(next->Packets(), std::vector<std::string>{"reply"});
}

}  // namespace

/*
 * Checks a table of unconfirmed sends: when a record is transmitted, resent or given up, which
 * confirmation ends it, and what its subscription hears. The fixture fills a real SendRecordTable
 * and calls it with made-up times, so no test waits. Results are read from the ids handed to the
 * transmit callback and from what the recording subscriptions count. Records stay until something
 * ends them, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "net/CDuplicateFilter.h"
#include "net/DueTicks.h"
#include "net/SendRecordTable.h"
#include "tests/net/RecordingSocketSubscription.h"

namespace {

using test::RecordingSocketSubscription;

// In milliseconds, and far from 0, because NextDue answers 0 for a record that is due at once.
constexpr std::uint64_t kSendRecordsStart = 1000000;

TEST(LinkSendRecord, MaximumSendsAreOnePerTwoSecondsOfTheTimeOut) {
    struct Case {
        std::uint32_t timeoutMs;
        std::uint32_t sends;
    };
    // The time-out is divided by 2000 and rounded down, with a minimum of one send: 1999 gives 1,
    // 5000 gives 2. A time-out of 0 is an exception and gives 8.
    const Case cases[] = {{0, 8},    {1, 1},    {1000, 1}, {1999, 1},  {2000, 1},  {3999, 1},
                          {4000, 2}, {5000, 2}, {6000, 3}, {16000, 8}, {60000, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSendRecord::MaxSendsFor(c.timeoutMs), c.sends) << c.timeoutMs;
    }
}

class LinkSendRecords : public ::testing::Test {
protected:
    std::shared_ptr<RecordingSocketSubscription> Add(const std::string& id, const std::string& replyId,
                                                     std::uint32_t maxSends = 8) {
        auto subscription = std::make_shared<RecordingSocketSubscription>();
        CSendRecord record;
        record.id = id;
        record.replyId = replyId;
        record.subscription = subscription;
        record.created = kSendRecordsStart;
        record.maxSends = maxSends;
        m_records.Insert(std::move(record));
        return subscription;
    }

    // The ids transmitted at `now`, each record making `transmissions`.
    std::vector<std::string> Transmit(std::uint64_t now, int transmissions = 1) {
        std::vector<std::string> ids;
        // The callback's result is the number of sends charged to the record; 0 charges nothing
        // and leaves the record due.
        m_records.TransmitDue(now, m_stop, [&](const CSendRecord& record) {
            ids.push_back(record.id + "/" + record.replyId);
            return transmissions;
        });
        return ids;
    }

    void Confirm(const std::string& cid, const std::string& rid, bool json = false) {
        m_records.Confirm(cid, rid, json, m_filter, m_stop);
    }

    std::atomic<bool> m_stop = false;
    CDuplicateFilter m_filter;
    SendRecordTable m_records{nullptr};
};

TEST_F(LinkSendRecords, ARecordIsResentEveryTwoSecondsUntilItsSendsRunOut) {
    const auto subscription = Add("c1", "r1", 2);
    EXPECT_EQ(Transmit(kSendRecordsStart).size(), 1u);
    EXPECT_TRUE(Transmit(kSendRecordsStart + 1999).empty());
    EXPECT_EQ(Transmit(kSendRecordsStart + 2000).size(), 1u);

    // Both sends are used up at +2000, but the record waits two more seconds for a confirmation.
    // At +4000 it reports one failure and is erased, so +6000 adds none.
    m_records.DropFinished(kSendRecordsStart + 3999, m_stop);
    EXPECT_TRUE(subscription->SendFailures().empty());
    m_records.DropFinished(kSendRecordsStart + 4000, m_stop);
    EXPECT_EQ(subscription->SendFailures(), std::vector{ConnectionResult::ServerError});
    m_records.DropFinished(kSendRecordsStart + 6000, m_stop);
    EXPECT_EQ(subscription->SendFailures().size(), 1u);
    EXPECT_TRUE(Transmit(kSendRecordsStart + 6000).empty());
}

// The pipe and the datagrams each count as a send: a record that takes both runs out in half the cycles.
TEST_F(LinkSendRecords, EachTransmissionOfACycleCountsAsASend) {
    const auto subscription = Add("c1", "r1", 4);
    // Two cycles of two use up the 4 sends by +2000, so the record ends at +4000; single sends
    // would have lasted until +8000.
    EXPECT_EQ(Transmit(kSendRecordsStart, 2).size(), 1u);
    EXPECT_EQ(Transmit(kSendRecordsStart + 2000, 2).size(), 1u);
    m_records.DropFinished(kSendRecordsStart + 4000, m_stop);
    EXPECT_EQ(subscription->SendFailures().size(), 1u);
}

// Nothing went out (no pipe, no usable target): the record stays due, and only its age ends it.
TEST_F(LinkSendRecords, ARecordNeverSentEndsAfterThirtySeconds) {
    const auto subscription = Add("c1", "r1", 1);
    // All seven passes find the record due, since a result of 0 does not start the two-second wait
    // either. An age of exactly 30000 is still kept.
    for (std::uint64_t now = kSendRecordsStart; now <= kSendRecordsStart + 30000; now += 5000) {
        EXPECT_EQ(Transmit(now, 0).size(), 1u);
        m_records.DropFinished(now, m_stop);
    }
    EXPECT_TRUE(subscription->SendFailures().empty());
    m_records.DropFinished(kSendRecordsStart + 30001, m_stop);
    EXPECT_EQ(subscription->SendFailures().size(), 1u);
}

// The table falls due when DropFinished or TransmitDue has a record to deal with: at once for a new record, at a
// record's next send (when one whose sends ran out is dropped too), and at the latest once a record is too old.
TEST_F(LinkSendRecords, TheTableFallsDueAtTheEarliestSendOrEndOfARecord) {
    EXPECT_EQ(m_records.NextDue(m_stop), net::kNeverDue);
    Add("c1", "r1", 2);
    EXPECT_EQ(m_records.NextDue(m_stop), 0u);
    Transmit(kSendRecordsStart);
    EXPECT_EQ(m_records.NextDue(m_stop), kSendRecordsStart + 2000);
    Transmit(kSendRecordsStart + 2000);
    EXPECT_EQ(m_records.NextDue(m_stop), kSendRecordsStart + 4000);
    m_records.DropFinished(kSendRecordsStart + 4000, m_stop);
    EXPECT_EQ(m_records.NextDue(m_stop), net::kNeverDue);

    // The loop makes 16 of the 30 sends, the last at +30000. The next would fall at +32000, but
    // the age limit at +30001 comes first and is the due time.
    Add("c2", "r2", 30);
    for (std::uint64_t now = kSendRecordsStart; now <= kSendRecordsStart + 30000; now += 2000) {
        Transmit(now);
    }
    EXPECT_EQ(m_records.NextDue(m_stop), kSendRecordsStart + 30001);
    Add("c3", "r3", 1);
    Transmit(kSendRecordsStart + 30000, 0);
    EXPECT_EQ(m_records.NextDue(m_stop), 0u) << "a record that could not go stays due";
}

TEST_F(LinkSendRecords, AConfirmationNeedsTheReplyIdAndAJsonEnvelopeOneNotSeenBefore) {
    struct Case {
        const char* what;
        std::string cid;
        std::string rid;
        bool json;
        bool seenBefore;
        bool delivered;
    };
    // A plain confirmation must match both ids, letter case included. With `json` set, another rid
    // is accepted too, unless the filter has already admitted that pair; for the record's own rid
    // the filter makes no difference.
    const Case cases[] = {
        {"a confirmation", "c1", "r1", false, false, true},
        {"a confirmation of another request", "c1", "r2", false, false, false},
        {"a confirmation of another connection", "c2", "r1", false, false, false},
        {"a confirmation in another case", "C1", "r1", false, false, false},
        {"a reply with the request id", "c1", "r1", true, false, true},
        {"a reply with another request id", "c1", "r2", true, false, true},
        {"a repeated reply with another request id", "c1", "r2", true, true, false},
        {"a repeated reply with the request id", "c1", "r1", true, true, true},
    };
    for (const auto& c : cases) {
        m_filter.Clear();
        if (c.seenBefore) {
            m_filter.Admit(kSendRecordsStart, c.cid, c.rid);
        }
        const auto subscription = Add("c1", "r1");
        Confirm(c.cid, c.rid, c.json);
        EXPECT_EQ(subscription->Delivered(), c.delivered ? 1 : 0) << c.what;
        // Empties the table for the next case, which adds c1 again. A record that was not
        // delivered is too old by now and reports its failure here.
        m_records.DropFinished(kSendRecordsStart + 30001, m_stop);
        EXPECT_EQ(subscription->SendFailures().size(), c.delivered ? 0u : 1u) << c.what;
    }
}

// Records of one id are kept newest first: a confirmation, Forget and DetachSubscription reach the newest alone.
TEST_F(LinkSendRecords, TheNewestRecordOfAnIdIsTheOneFound) {
    const auto older = Add("c1", "r1");
    const auto other = Add("c2", "r1");
    const auto newer = Add("c1", "r2");
    // The newest c1 record expects r2, and the search does not go on to the older one, so r1 finds
    // nothing until the newer record is confirmed and erased.
    Confirm("c1", "r1");
    EXPECT_EQ(older->Delivered(), 0);
    Confirm("c1", "r2");
    EXPECT_EQ(newer->Delivered(), 1);
    Confirm("c1", "r1");
    EXPECT_EQ(older->Delivered(), 1);
    EXPECT_EQ(other->Delivered(), 0);
}

TEST_F(LinkSendRecords, ForgetErasesTheNewestRecordSilently) {
    const auto older = Add("c1", "r1");
    const auto newer = Add("c1", "r2");
    m_records.Forget("c1");
    m_records.Forget("absent");
    EXPECT_EQ(Transmit(kSendRecordsStart), std::vector<std::string>{"c1/r1"});
    m_records.DropFinished(kSendRecordsStart + 30001, m_stop);
    EXPECT_TRUE(newer->SendFailures().empty());
    EXPECT_EQ(older->SendFailures().size(), 1u);
}

TEST_F(LinkSendRecords, DetachKeepsTheRecordButTellsItsSubscriptionNothing) {
    const auto older = Add("c1", "r1");
    const auto newer = Add("c1", "r2");
    m_records.Detach("c1");
    EXPECT_EQ(Transmit(kSendRecordsStart), (std::vector<std::string>{"c1/r2", "c1/r1"}));
    Confirm("c1", "r2");
    EXPECT_EQ(newer->Delivered(), 0);
    // The detached record was confirmed and erased: the older one is now the newest.
    Confirm("c1", "r1");
    EXPECT_EQ(older->Delivered(), 1);
}

// Held weakly: a subscription that is gone is simply not told.
TEST_F(LinkSendRecords, ASubscriptionThatIsGoneIsNotTold) {
    auto subscription = Add("c1", "r1");
    const std::weak_ptr<RecordingSocketSubscription> watched = subscription;
    subscription.reset();
    // Shows that the table's record does not keep the subscription alive; the record itself still
    // ends by age.
    EXPECT_TRUE(watched.expired());
    m_records.DropFinished(kSendRecordsStart + 30001, m_stop);
    EXPECT_TRUE(Transmit(kSendRecordsStart + 30001).empty());
}

}  // namespace

/*
 * Checks how the post office carries texts, locations and alerts from posting to their end:
 * delivered, tried again or given up. Nothing moves the queue by itself here; the helpers step it
 * while virtual time advances, and played peers answer with success or an error as each test sets
 * them. Results are read from three sides: the item's own state and failure count, the bodies that
 * reached a peer, and the fake history's added items and sent results. A test that wants a retry
 * waits for the first failure before it changes the peers' answer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "commands/CAlertMaggot.h"
#include "commands/CGeolocationMaggot.h"
#include "commands/CPostOffice.h"
#include "commands/CTextMaggot.h"
#include "foundation/Clocks.h"
#include "net/CNetworkDispatcher.h"
#include "tests/commands/ContentSendTest.h"
#include "tests/support/TestKeys.h"

namespace {

using test::PeerAnswer;

// Texts, locations and alerts posted to alice's postage queue, which the test steps as her controller would.
class ContentPostageTest : public test::ContentSendTest {
protected:
    // Jobs that the office starts through alice's client go to the test's own runner, so they
    // advance with the test's cycles.
    ContentPostageTest() { m_client.SetResult("GetDispatcher", m_runner.Runner()); }

    // Steps the office until `done` holds, up to `maxMs` of virtual time.
    bool StepUntil(const std::function<bool()>& done, std::uint64_t maxMs = 60000) {
        return CycleUntil(
            [&] {
                m_office.Step();
                return done();
            },
            maxMs);
    }
    // Waits until the item has left the pending state and the office has let go of it. True means
    // settled, not delivered: a given-up item ends the wait as well, so callers still check
    // GetState.
    bool Deliver(const std::shared_ptr<IPostage>& item) {
        return StepUntil([&] { return item->GetState() != IPostage::kPending && m_office.Count() == 0; });
    }
    std::vector<std::string> BodiesAt(int rank, const std::string& command) {
        return PeerOfRank(rank).BodiesOf(command);
    }

    CPostOffice m_office{&m_client};
};

// Every location fails: the item's history item is marked not delivered and the next attempt follows 7644 ms
// later, with the same uid and message, and this time delivers.
TEST_F(ContentPostageTest, AFailedTextIsTriedAgainAfterThePostageDelay) {
    AnswerEverywhere(PeerAnswer::Error, "busy");
    const auto text = std::make_shared<CTextMaggot>(Record(), m_bob, L"hello", "e1", std::vector<std::uint8_t>{},
                                                    m_history.Services());
    ASSERT_TRUE(m_office.Post(text));
    // The answer may change only after this failure is counted; changed sooner, the first attempt
    // could succeed and no retry would follow.
    ASSERT_TRUE(StepUntil([&] { return text->GetFailures() == 1; }));
    const std::uint64_t failed = Now();
    ASSERT_EQ(m_history.SentResults().size(), 1u);
    EXPECT_FALSE(m_history.SentResults()[0].delivered);
    EXPECT_EQ(Logged(L"postage: next attempt after 7 sec"), 1u);

    AnswerEverywhere(PeerAnswer::Success);
    const std::size_t arrived = ArrivalCount();
    // The limit of 20000 ms leaves ample room for the 7644 ms delay. An arrival beyond the earlier
    // count marks the start of the second attempt.
    ASSERT_TRUE(StepUntil([&] { return ArrivalCount() > arrived; }, 20000));
    // The lower bound proves that the retry does not come early. The extra 1000 ms allows for the
    // steps in which time advances and for the way to the peer. The log line above shows the same
    // delay in whole seconds, 7644 ms as 7.
    EXPECT_GE(Now() - failed, IPostage::RetryDelayMs(1));
    EXPECT_LE(Now() - failed, IPostage::RetryDelayMs(1) + 1000);
    ASSERT_TRUE(Deliver(text));
    EXPECT_EQ(text->GetState(), IPostage::kDelivered);
    EXPECT_EQ(Completions().back().code, 0);

    const auto added = m_history.AddedItems();
    ASSERT_EQ(added.size(), 1u) << "one history item for every attempt";
    EXPECT_EQ(added[0].text, L"hello");
    EXPECT_EQ(added[0].eid, "e1");
    ASSERT_EQ(m_history.SentResults().size(), 2u);
    EXPECT_TRUE(m_history.SentResults()[1].delivered);
    // The location of weight 5 gets no TCP copy, so two attempts leave exactly two bodies there.
    const auto bodies = BodiesAt(5, "text_message");
    ASSERT_EQ(bodies.size(), 2u);
    for (const std::string& body : bodies) {
        const Json::Value parsed = test::ParsedJson(body);
        EXPECT_EQ(parsed["uid"].asString(), "uid-1");
        EXPECT_EQ(parsed["message"].asString(), "hello");
        // The send time belongs to the item, not to the attempt: the retry repeats the first value
        // although more than seven seconds have passed.
        EXPECT_EQ(parsed["sts"].asInt64(), test::ParsedJson(bodies[0])["sts"].asInt64());
    }
}

// Without a history manager no item can be made: nothing is sent and the item is given up at once.
TEST_F(ContentPostageTest, WithoutAHistoryManagerNothingIsSent) {
    // With false, the three functions that add an item stay empty, while the uid and sent result
    // functions are still set.
    const auto services = m_history.Services(false);
    const std::shared_ptr<IPostage> items[] = {
        std::make_shared<CTextMaggot>(Record(), m_bob, L"hi", "", std::vector<std::uint8_t>{}, services),
        std::make_shared<CGeolocationMaggot>(Record(), m_bob, 1, 2, 3, L"x", "", std::vector<std::uint8_t>{}, services),
        std::make_shared<CAlertMaggot>(Record(), m_bob, L"ring", 0, "", std::vector<std::uint8_t>{}, services),
    };
    for (const auto& item : items) {
        EXPECT_FALSE(m_office.Post(item));
        EXPECT_EQ(item->GetState(), IPostage::kGivenUp);
    }
    EXPECT_EQ(m_office.Count(), 0u);
    EXPECT_EQ(ArrivalCount(), 0u);
}

// A coordinate that is not a finite number is refused before anything is recorded or sent.
TEST_F(ContentPostageTest, ALocationThatIsNoFiniteNumberIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils a different coordinate, so a check that skipped one of the three would let
    // its row through.
    const double cases[][3] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}};
    for (const auto& c : cases) {
        const auto item = std::make_shared<CGeolocationMaggot>(Record(), m_bob, c[0], c[1], c[2], L"x", "",
                                                               std::vector<std::uint8_t>{}, m_history.Services());
        EXPECT_FALSE(m_office.Post(item));
        EXPECT_EQ(item->GetState(), IPostage::kGivenUp);
    }
    EXPECT_EQ(Logged(L"Location to bob not sent: its coordinates are not finite numbers"), 3u);
    EXPECT_TRUE(m_history.AddedItems().empty());
    EXPECT_EQ(ArrivalCount(), 0u);
}

// Compares the raw body text, because parsing the JSON would lose the trailing zeros that are
// under test.
TEST_F(ContentPostageTest, ALocationArrivesWithItsCoordinatesInTheirDecimalForm) {
    m_bob->SetLocations({m_peers[0].UdpLocation(5)});
    const auto item = std::make_shared<CGeolocationMaggot>(Record(), m_bob, 51.5, -0.5, 0.05, L"Dock \"7\"", "",
                                                           std::vector<std::uint8_t>{}, m_history.Services());
    ASSERT_TRUE(m_office.Post(item));
    ASSERT_TRUE(Deliver(item));
    EXPECT_EQ(item->GetState(), IPostage::kDelivered);
    const auto bodies = BodiesAt(5, "send_location");
    ASSERT_EQ(bodies.size(), 1u);
    // Each number has twelve significant digits, so the count of decimals varies with its size:
    // 51.5 gets ten, -0.5 twelve and 0.05 thirteen. The quotes in the place name arrive escaped.
    EXPECT_NE(bodies[0].find(R"("rgl":"Dock \"7\"","latitude":51.5000000000,"longitude":-0.500000000000,)"
                             R"("acc":0.0500000000000,"id":)"),
              std::string::npos)
        << bodies[0];
    EXPECT_EQ(m_history.AddedItems().at(0).kind, "location");
    EXPECT_TRUE(m_history.SentResults().at(0).delivered);
}

// An alert records its level-0 history item once, carries the creation time plus the server time offset, and its
// outcome is the item's sent result alone.
TEST_F(ContentPostageTest, AnAlertIsRecordedOnceAndReportsThroughItsItem) {
    m_bob->SetLocations({m_peers[0].UdpLocation(5)});
    m_peers[0].SetAnswer(PeerAnswer::Error, "busy");
    const auto alert = std::make_shared<CAlertMaggot>(Record(), m_bob, L"ring", 0, "e2", std::vector<std::uint8_t>{},
                                                      m_history.Services());
    ASSERT_TRUE(m_office.Post(alert));
    ASSERT_TRUE(StepUntil([&] { return alert->GetFailures() == 1; }));
    // The refusal of an alert is logged under NCA, where a text's is logged under NSC.
    EXPECT_EQ(Logged(L"NCA: bob returned error busy"), 1u);
    m_peers[0].SetAnswer(PeerAnswer::Success);
    ASSERT_TRUE(Deliver(alert));
    EXPECT_EQ(alert->GetState(), IPostage::kDelivered);

    const auto added = m_history.AddedItems();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, "alert 0");
    const auto results = m_history.SentResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].delivered);
    EXPECT_TRUE(results[1].delivered);
    // A text also tells the controller its outcome through this call; an alert must not, neither
    // after the failure nor after the delivery.
    EXPECT_EQ(m_client.Calls("OnContentDelivered"), 0u);
    const auto bodies = BodiesAt(5, "alert");
    // The refused attempt reached the peer too, so the first body is from the failed try and the
    // second from the one that delivered.
    ASSERT_EQ(bodies.size(), 2u);
    const Json::Value body = test::ParsedJson(bodies[1]);
    EXPECT_EQ(body["eid"].asString(), "e2");
    EXPECT_EQ(body["uid"].asString(), "uid-1");
    // The offset is the 100 set in the ContentSendTest constructor. If the check runs 3 seconds
    // after the alert was made, the difference is 3 and passes; without the offset it would be
    // near 100 and fail. The tolerance of 30 covers the time the retry takes.
    EXPECT_NEAR(static_cast<double>(body["sts"].asInt64()), static_cast<double>(GetUnixTime() + 100), 30);
}

// An alert to a channel ends with the level it was made with and carries no "id".
TEST_F(ContentPostageTest, AnAlertToAChannelEndsWithItsLevel) {
    test::PlayedPeer channel{"news", test::SharedKeyPair(1024)};
    m_service.AddPeer(channel);
    m_news->SetLocations({channel.UdpLocation(5)});
    m_news->SetStatusInfo({L"", 2});
    const int levels[] = {0, 1, 3};
    for (const int level : levels) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        // The peer keeps the bodies of earlier rounds, so the count taken before posting is also
        // the index of this round's body: 0, 1, then 2.
        const std::size_t before = channel.BodiesOf("channel_alert").size();
        const auto alert = std::make_shared<CAlertMaggot>(Record(), m_news, L"ring", level, "",
                                                          std::vector<std::uint8_t>{}, m_history.Services());
        ASSERT_TRUE(m_office.Post(alert));
        // The office is not stepped in this test, so the first attempt has to start from Post
        // itself.
        ASSERT_TRUE(WaitForLink([&] { return channel.BodiesOf("channel_alert").size() > before; }));
        const Json::Value body = test::ParsedJson(channel.BodiesOf("channel_alert")[before]);
        EXPECT_EQ(body["message"].asString(), "ring");
        EXPECT_EQ(body["level"].asInt(), level);
        EXPECT_FALSE(body.isMember("id"));
    }
}

}  // namespace

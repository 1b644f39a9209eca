#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkCallAlertAttempt.h"
#include "commands/CNetworkSendContentAttempt.h"
#include "commands/CNetworkTextMessage.h"
#include "foundation/CUserSettingsWin32.h"
#include "net/CRsa.h"
#include "session/CommandLogText.h"
#include "tests/commands/ContentSendTest.h"
#include "tests/support/TestKeys.h"

namespace {

using test::PeerAnswer;

// Fan-outs of one text to bob's locations, each stepped by alice's job runner.
class ContentFanOutTest : public test::ContentSendTest {
protected:
    std::shared_ptr<CNetworkTextMessage> Text(std::shared_ptr<CHistoryItem> item = nullptr) {
        return std::make_shared<CNetworkTextMessage>(&m_client, m_bob, "", std::move(item), 1700000000, L"hi",
                                                     m_history.Services(), Record());
    }
    // Runs a fan-out to its end; its completion code.
    int RunToEnd(const std::shared_ptr<CNetworkTextMessage>& job) {
        const std::size_t before = Completions().size();
        Post(job);
        EXPECT_TRUE(WaitForCompletions(before + 1));
        return Completions().size() > before ? Completions()[before].code : -1;
    }
    static CNetworkLocation TcpCopy(CNetworkLocation location) {
        location.tcp = true;
        location.relayed = true;
        return location;
    }
    // The log line of a first try: the locations in order, then the TCP copies.
    std::wstring DirectLine(const std::vector<int>& ranks, const std::vector<int>& copied) {
        std::wstring line = L"Begin message sending directly at ";
        for (const int rank : ranks) {
            line += session::LocationLogText(PeerOfRank(rank).UdpLocation(rank));
            line += L";";
        }
        for (const int rank : copied) {
            line += session::LocationLogText(TcpCopy(PeerOfRank(rank).UdpLocation(rank)));
            line += L";";
        }
        return line;
    }
    // How many requests reached the peer of `rank` by datagram and through the pipe.
    std::pair<std::size_t, std::size_t> Ways(int rank) {
        std::pair<std::size_t, std::size_t> ways;
        for (const auto& arrival : PeerOfRank(rank).Arrivals()) {
            ++(arrival.viaPipe ? ways.second : ways.first);
        }
        return ways;
    }
};

// Weights 5, 20 and 35 without the TCP flag: the three in order, then the copies of 20 and 35 through the pipe.
TEST_F(ContentFanOutTest, AFirstTryGoesToEveryLocationWithTheTcpCopiesAfterThem) {
    AnswerEverywhere(PeerAnswer::Error, "busy");
    EXPECT_EQ(RunToEnd(Text()), 33);
    EXPECT_EQ(Logged(DirectLine({5, 20, 35}, {20, 35})), 1u);
    EXPECT_EQ(Logged(L"NSC: bob returned error busy"), 5u);
    EXPECT_EQ(Ways(5), std::make_pair(std::size_t{1}, std::size_t{0}));
    EXPECT_EQ(Ways(20), std::make_pair(std::size_t{1}, std::size_t{1}));
    EXPECT_EQ(Ways(35), std::make_pair(std::size_t{1}, std::size_t{1}));
}

// A retry goes to the primary location alone, with its TCP copy for a weight of 11 to 40, unless the recipient
// forbids it, has no complete primary location, or is offline.
TEST_F(ContentFanOutTest, ARetryGoesToThePrimaryLocationWhereTheRecipientAllowsIt) {
    AnswerEverywhere(PeerAnswer::Error, "busy");
    const struct {
        const char* what;
        int primary;
        std::uint32_t features;
        int status;
        std::vector<std::pair<std::size_t, std::size_t>> ways;
        bool viaAlternate;
    } cases[] = {
        {"primary of weight 20", 20, 0, 2, {{0, 0}, {1, 1}, {0, 0}}, true},
        {"primary of weight 5", 5, 0, 2, {{1, 0}, {0, 0}, {0, 0}}, true},
        {"forbidden", 20, 0x1, 2, {{1, 0}, {1, 1}, {1, 1}}, false},
        {"no primary", 0, 0, 2, {{1, 0}, {1, 1}, {1, 1}}, false},
        {"offline", 20, 0, 0, {{1, 0}, {1, 1}, {1, 1}}, false},
        {"on an offline location", 20, 0, 1, {{1, 0}, {1, 1}, {1, 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_bob->SetLocations({});
        LocateBob();
        if (c.primary != 0) {
            m_bob->AddLocation(PeerOfRank(c.primary).UdpLocation(c.primary));
        }
        m_bob->SetFeatures(c.features);
        m_bob->SetStatusInfo({L"", c.status});
        const std::pair<std::size_t, std::size_t> before[3] = {Ways(5), Ways(20), Ways(35)};
        auto job = Text();
        job->SetUseAlternate();
        EXPECT_EQ(RunToEnd(job), 33);
        EXPECT_EQ(job->IsViaAlternate(), c.viaAlternate);
        for (std::size_t at = 0; at < 3; ++at) {
            const auto now = Ways(m_ranks[at]);
            EXPECT_EQ(std::make_pair(now.first - before[at].first, now.second - before[at].second), c.ways[at])
                << "weight " << m_ranks[at];
        }
    }
}

// Through the primary location the body is enciphered for the key the network holds for the recipient; without one
// nothing goes out, and the postage will try again.
TEST_F(ContentFanOutTest, ARetryThroughThePrimaryLocationWithoutAKeyIsNotSent) {
    const auto carol = m_list->NewBuddy(L"carol");
    carol->SetLocations({m_peers[0].UdpLocation(5)});
    carol->AddLocation(m_peers[0].UdpLocation(5));
    carol->SetStatusInfo({L"", 2});
    auto job =
        std::make_shared<CNetworkTextMessage>(&m_client, carol, "", nullptr, 1, L"hi", m_history.Services(), Record());
    job->SetUseAlternate();
    Post(job);
    ASSERT_TRUE(WaitForCompletions());
    EXPECT_EQ(Completions()[0].code, 33);
    EXPECT_TRUE(job->IsViaAlternate());
    EXPECT_EQ(Logged(L"NetworkSendContentAttempt: no public key for carol, not sent"), 1u);
    EXPECT_EQ(ArrivalCount(), 0u);
}

// The first location refuses at once, the second accepts later: the job ends with 0 and keeps only the attempt that
// accepted, the history item is marked delivered and the controller told.
TEST_F(ContentFanOutTest, OneAcceptingLocationDeliversWhenTheOthersFailed) {
    m_bob->SetLocations({m_peers[0].UdpLocation(5), m_peers[1].UdpLocation(6)});
    m_peers[0].SetAnswer(PeerAnswer::Error, "busy");
    m_peers[1].Hold();
    const auto item = m_history.Services().addOutgoingText(m_bob, L"hi", "");
    auto job = Text(item);
    Post(job);
    ASSERT_TRUE(
        WaitForLink([&] { return Logged(L"NSC: bob returned error busy") == 1 && m_peers[1].Arrivals().size() == 1; }));
    EXPECT_TRUE(Completions().empty());
    m_peers[1].Release();
    ASSERT_TRUE(WaitForCompletions());
    EXPECT_EQ(Completions()[0].code, 0);
    ASSERT_EQ(job->GetAttempts().size(), 1u);
    EXPECT_EQ(job->GetAttempts()[0]->GetLocation().rank, 6);
    ASSERT_EQ(m_history.SentResults().size(), 1u);
    EXPECT_EQ(m_history.SentResults()[0].item, item);
    EXPECT_TRUE(m_history.SentResults()[0].delivered);
    using Told = std::tuple<std::shared_ptr<CHistoryItem>, bool>;
    EXPECT_EQ(Told(m_client.LastArgs<std::shared_ptr<CHistoryItem>, bool>("OnContentDelivered")), Told(item, true));
}

TEST_F(ContentFanOutTest, WithoutLocationsTheFirstStepEndsWith33) {
    m_bob->SetLocations({});
    const auto item = m_history.Services().addOutgoingText(m_bob, L"hi", "");
    auto job = Text(item);
    job->Step();
    EXPECT_TRUE(job->IsDone());
    ASSERT_EQ(Completions().size(), 1u);
    EXPECT_EQ(Completions()[0].code, 33);
    EXPECT_EQ(Logged(L"NTM: no locations for contact bob"), 1u);
    ASSERT_EQ(m_history.SentResults().size(), 1u);
    EXPECT_FALSE(m_history.SentResults()[0].delivered);
    using Told = std::tuple<std::shared_ptr<CHistoryItem>, bool>;
    EXPECT_EQ(Told(m_client.LastArgs<std::shared_ptr<CHistoryItem>, bool>("OnContentDelivered")), Told(item, false));
    EXPECT_EQ(ArrivalCount(), 0u);
}

// How one location's answer ends its attempt.
TEST_F(ContentFanOutTest, OnlyASignedSuccessInAnyLetterCaseAccepts) {
    m_bob->SetLocations({m_peers[0].UdpLocation(5)});
    const struct {
        PeerAnswer answer;
        std::string text;
        int code;
        std::wstring line;
    } cases[] = {
        {PeerAnswer::Success, "", 0, L""},
        {PeerAnswer::Body, R"({"status":"SUCCESS"})", 0, L""},
        {PeerAnswer::Error, "busy", 33, L"NSC: bob returned error busy"},
        {PeerAnswer::Body, R"({"status":"failed"})", 33, L"NSC: bob returned error rejected"},
        {PeerAnswer::Body, R"({"other":1})", 33, L"NSC: bob returned error rejected"},
        {PeerAnswer::NotJson, "", 33, L"NSC: failed to parse responce from bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t lines = c.line.empty() ? 0 : Logged(c.line);
        m_peers[0].SetAnswer(c.answer, c.text);
        EXPECT_EQ(RunToEnd(Text()), c.code);
        if (!c.line.empty()) {
            EXPECT_EQ(Logged(c.line), lines + 1);
        }
    }
}

TEST_F(ContentFanOutTest, AReplyNotSignedByTheRecipientDoesNotCount) {
    m_bob->SetLocations({m_peers[0].UdpLocation(5)});
    m_peers[0].SignWith(test::SharedKeyPair(1024));
    EXPECT_EQ(RunToEnd(Text()), 33);
    EXPECT_EQ(Logged(L"reply from bob not verified for bob"), 1u);
    m_peers[0].SignWith(nullptr);
    EXPECT_EQ(RunToEnd(Text()), 33);
}

// A silent location, or one answering bytes that are no envelope, fails its attempt only when the reply is overdue,
// by its deadline of 20000 ms to connect plus 30000 ms at the latest.
TEST_F(ContentFanOutTest, ASilentLocationFailsAtItsDeadline) {
    m_bob->SetLocations({m_peers[0].UdpLocation(5)});
    std::size_t ended = 0;
    for (const PeerAnswer answer : {PeerAnswer::Silence, PeerAnswer::NoEnvelope}) {
        m_peers[0].SetAnswer(answer);
        const std::size_t arrived = m_peers[0].Arrivals().size();
        Post(Text());
        ASSERT_TRUE(WaitForLink([&] { return m_peers[0].Arrivals().size() > arrived; }));
        AdvanceBy(9000);
        EXPECT_EQ(Completions().size(), ended);
        AdvanceBy(41000);
        ASSERT_TRUE(WaitForCompletions(++ended));
        EXPECT_EQ(Completions().back().code, 33);
    }
    EXPECT_EQ(Logged(L"NSC failure "), 2u);
}

// One request on its own, polled on the test's thread until it ends.
class ContentAttemptTest : public test::ContentSendTest {
protected:
    template <class Attempt>
    bool Run(const std::string& body, std::vector<std::uint8_t> contentKey = {}) {
        Attempt attempt(&m_client, m_bob, body, "send-1", m_peers[0].UdpLocation(5), false, std::move(contentKey));
        EXPECT_TRUE(CycleUntil([&] {
            attempt.Poll();
            return attempt.IsEnded();
        }));
        return attempt.HasSucceeded();
    }
    // A text body of exactly `size` bytes.
    static std::string BodyOfSize(std::size_t size) {
        const std::string head = R"({"command":"text_message","message":")";
        return head + std::string(size - head.size() - 2, 'x') + "\"}";
    }
};

TEST_F(ContentAttemptTest, ABodyIsCompressedAbove1024BytesAndAnAlertNever) {
    const struct {
        std::size_t size;
        bool alert;
        bool compressed;
    } cases[] = {{1024, false, false}, {1025, false, true}, {4000, false, true}, {1025, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string body = BodyOfSize(c.size);
        ASSERT_EQ(body.size(), c.size);
        EXPECT_TRUE(c.alert ? Run<CNetworkCallAlertAttempt>(body) : Run<CNetworkSendContentAttempt>(body));
        const auto arrival = m_peers[0].Arrivals().back();
        EXPECT_EQ(arrival.compressed, c.compressed);
        EXPECT_EQ(arrival.body, body);
    }
}

// Protocol version 0 goes plain; from version 1 the body is enciphered to the recipient's key, with the item's
// content key where one is given, and never sent in the clear when no key can be had.
TEST_F(ContentAttemptTest, ARecipientOfProtocolVersionOneGetsTheBodyEnciphered) {
    const std::string body = BodyOfSize(100);
    m_bob->SetProtocolVersion(0);
    EXPECT_TRUE(Run<CNetworkSendContentAttempt>(body));
    EXPECT_FALSE(m_peers[0].Arrivals().back().enciphered);

    m_bob->SetProtocolVersion(1);
    EXPECT_TRUE(Run<CNetworkSendContentAttempt>(body));
    EXPECT_TRUE(m_peers[0].Arrivals().back().enciphered);
    EXPECT_EQ(m_peers[0].Arrivals().back().body, body);

    const std::vector<std::uint8_t> contentKey(32, 7);
    EXPECT_TRUE(Run<CNetworkSendContentAttempt>(body, contentKey));
    EXPECT_EQ(m_peers[0].Arrivals().back().contentKey, contentKey);
    EXPECT_EQ(m_peers[0].Arrivals().back().body, body);

    m_bob->SetPublicKey(nullptr);
    const std::size_t arrived = m_peers[0].Arrivals().size();
    EXPECT_FALSE(Run<CNetworkSendContentAttempt>(body));
    EXPECT_EQ(Logged(L"NetworkSendContentAttempt: no public key for bob, not sent"), 1u);
    EXPECT_EQ(m_peers[0].Arrivals().size(), arrived);
}

// The item's content key is taken only while the user keeps the history on the server.
TEST_F(ContentFanOutTest, TheContentKeyIsUsedWithTheServerHistoryOnly) {
    // Weight 30: the location the server history's order keeps for a contact.
    m_bob->SetLocations({m_peers[0].UdpLocation(30)});
    m_bob->SetProtocolVersion(1);
    const std::vector<std::uint8_t> contentKey(16, 9);
    auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    m_client.SetResult("GetSettings", settings);
    for (const bool serverHistory : {false, true}) {
        Json::Value policy(Json::objectValue);
        policy["serverHistory"] = serverHistory;
        settings->Load(L"", policy);
        ASSERT_EQ(settings->GetServerHistory(), serverHistory);
        auto job = Text();
        job->PrepareAttempt(false, &m_client, contentKey);
        EXPECT_EQ(RunToEnd(job), 0);
        const auto arrival = m_peers[0].Arrivals().back();
        EXPECT_TRUE(arrival.enciphered);
        EXPECT_EQ(arrival.contentKey == contentKey, serverHistory);
    }
}

}  // namespace

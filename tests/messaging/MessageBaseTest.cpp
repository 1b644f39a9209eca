/*
 * Checks the rules voice messages share: their ids and flags, which network location they keep,
 * how they hold recipients, when they go idle, and what a copy keeps of the original's audio.
 * Tests that need only the common base use a bare subclass that ignores packets; the others take
 * incoming, replay or outgoing messages from the fixture. Time comes from the virtual clock, which
 * lets the idle limits be checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>

#include "messaging/MakeRandomIdText.h"
#include "tests/messaging/MessageFixture.h"

namespace {

using MESSAGING::CMessageBase;

// The base as it stands, for what only it answers.
class BareMessage : public CMessageBase {
public:
    using CMessageBase::CMessageBase;
    // Drops the packet, so feeding a bare message never fills its store.
    void ProcessBuffer(AudioBufferDesc) override {}
    int ReservedQuery() override { return 0; }
};

class MessageBaseTest : public test::MessageFixture {
protected:
    std::shared_ptr<BareMessage> NewBare(bool live) {
        return std::make_shared<BareMessage>(&m_client, m_fake.Wire(), nullptr, nullptr, live);
    }
};

// Makes a loopback location whose port doubles as a marker: after two locations are offered, the
// port tells which one was kept. A lower rank number is the better rank.
CNetworkLocation Location(std::uint16_t port, int rank, bool tcp) {
    CNetworkLocation location;
    location.address.sin_family = AF_INET;
    location.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    location.address.sin_port = htons(port);
    location.rank = rank;
    location.tcp = tcp;
    return location;
}

TEST_F(MessageBaseTest, ANewMessageHoldsNothingAndCarriesOnlyItsLiveFlag) {
    const auto live = NewBare(true);
    // The largest value means that there is no packet yet; adding one wraps to 0, in step with the
    // stored count.
    EXPECT_EQ(live->GetHighestIndex(), UINT32_MAX);
    EXPECT_EQ(live->GetStoredCount(), 0u);
    EXPECT_EQ(live->GetCursor(), 0u);
    // A wrong length stops the test here. The loop then accepts digits and lower-case a to f only.
    ASSERT_EQ(live->LocalId().size(), 32u);
    for (const char c : live->LocalId()) {
        EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f')) << live->LocalId();
    }
    EXPECT_NE(live->LocalId(), NewBare(true)->LocalId());
    // The live flag is the difference between the two words, 0x00010000; the remaining bit is set
    // in both.
    EXPECT_EQ(live->FlagsWord(), 0x10010000u);
    EXPECT_EQ(NewBare(false)->FlagsWord(), 0x10000000u);

    // The base offers no chain of its own: it returns null and logs once. The brackets in the log
    // line are empty because no message id was set, and the flags are the live word from above.
    EXPECT_EQ(live->CreateChains(CAudioFormat(16, 1, 16000)), nullptr);
    EXPECT_EQ(Logged(L"Message [] cannot create Achains (flags10010000)"), 1u);
}

// A stored TCP location gives way to any UDP one; a stored UDP one only to a UDP one of better rank.
TEST_F(MessageBaseTest, SetLocationPrefersUdpThenTheBetterRank) {
    struct Case {
        const char* name;
        int storedRank;
        bool storedTcp;
        int newRank;
        bool newTcp;
        bool replaced;
    };
    const Case cases[] = {
        {"UDP kept against a TCP location of better rank", 10, false, 1, true, false},
        {"TCP replaced by a UDP location of worse rank", 10, true, 30, false, true},
        {"UDP replaced by a UDP location of better rank", 10, false, 5, false, true},
        {"UDP kept against a UDP location of the same rank", 10, false, 10, false, false},
        {"UDP kept against a UDP location of worse rank", 5, false, 10, false, false},
        {"TCP replaced by a TCP location of better rank", 10, true, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh message for each row, so the first location is taken unconditionally and only
        // the second is put to the test.
        const auto message = NewBare(true);
        message->SetLocation(Location(1000, c.storedRank, c.storedTcp));
        message->SetLocation(Location(2000, c.newRank, c.newTcp));
        EXPECT_EQ(ntohs(message->GetLocation().address.sin_port), c.replaced ? 2000 : 1000);
    }
    // Any location takes the place of an unusable one, and a usable one counts as activity.
    const auto message = NewBare(true);
    // Builds up 5000 ms of quiet first, so that the zero idle time below can only come from
    // SetLocation restarting the count.
    m_clock->Advance(5000);
    message->SetLocation(Location(3000, 40, true));
    EXPECT_EQ(ntohs(message->GetLocation().address.sin_port), 3000);
    EXPECT_EQ(message->IdleMs(), 0u);
}

TEST_F(MessageBaseTest, TheRecipientHolderKeepsOneInItsSlotAndSeveralInItsList) {
    const auto message = NewBare(true);
    const auto bob = Contact(L"bob");
    const auto carol = Contact(L"carol");
    const auto dave = Contact(L"dave");
    // A null recipient is ignored: the count stays 0 and no empty entry appears in the list.
    message->AddRecipient(nullptr);
    EXPECT_EQ(message->GetRecipientCount(), 0u);
    EXPECT_EQ(message->GetRecipient(), nullptr);
    EXPECT_TRUE(message->GetRecipients().empty());
    // Adding also marks the contact as an outgoing recipient. The order of adding is kept, and the
    // first one added is the one GetRecipient returns.
    for (const auto& item : {bob, carol, dave}) {
        message->AddRecipient(item);
        EXPECT_TRUE(item->IsOutgoingRecipient());
    }
    EXPECT_EQ(message->GetRecipientCount(), 3u);
    EXPECT_EQ(message->GetRecipient(), bob);
    EXPECT_EQ(message->GetRecipients(), (std::vector<std::shared_ptr<BUDDY_::CItem>>{bob, carol, dave}));

    // Removing the first recipient moves the next one up, so carol takes bob's place.
    message->RemoveRecipient(bob);
    EXPECT_EQ(message->GetRecipient(), carol);
    // Back to a single recipient: GetRecipient and GetRecipients must still agree on carol.
    message->RemoveRecipient(dave);
    EXPECT_EQ(message->GetRecipientCount(), 1u);
    EXPECT_EQ(message->GetRecipient(), carol);
    EXPECT_EQ(message->GetRecipients(), (std::vector<std::shared_ptr<BUDDY_::CItem>>{carol}));
    message->RemoveRecipient(carol);
    EXPECT_EQ(message->GetRecipientCount(), 0u);
    EXPECT_EQ(message->GetRecipient(), nullptr);

    message->SetRecipient(dave);
    EXPECT_EQ(message->GetRecipients(), (std::vector<std::shared_ptr<BUDDY_::CItem>>{dave}));
}

// Live incoming messages go idle after 10 s without a packet, replays after 2 s, outgoing ones after 20 s without
// a send.
TEST_F(MessageBaseTest, IsIdleAfterTheQuietOfEachKind) {
    struct Case {
        const char* name;
        // A factory rather than a finished message, because the quiet time starts when the message
        // is made. Built in the table, the replay would already have 10001 ms of quiet behind it
        // from the row before, well past its 2000.
        std::function<std::shared_ptr<CMessageBase>()> make;
        std::uint64_t quietMs;
    };
    const Case cases[] = {
        {"live incoming", [&] { return NewIn(true); }, 10000},
        {"replay", [&] { return NewReplay(); }, 2000},
        {"outgoing", [&] { return NewOut(nullptr, nullptr); }, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = c.make();
        // Exactly at the limit the message is not idle and must not be finished; one millisecond
        // more tips it over.
        m_clock->Advance(c.quietMs);
        EXPECT_FALSE(message->IsIdle());
        EXPECT_FALSE(message->FinishIfIdle());
        m_clock->Advance(1);
        EXPECT_TRUE(message->IsIdle());
        EXPECT_TRUE(message->FinishIfIdle());
        EXPECT_TRUE(message->IsFinished());
        // True is returned only by the call that finishes the message, so a caller acting on the
        // answer acts once.
        EXPECT_FALSE(message->FinishIfIdle());
    }
}

TEST_F(MessageBaseTest, RandomIdTextsLieBetween1And32766) {
    std::set<std::string> seen;
    for (int draw = 0; draw < 2000; ++draw) {
        const std::string text = MESSAGING::MakeRandomIdText();
        // These two assertions guard std::stoi, which throws on empty or non-numeric text.
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; })) << text;
        const int value = std::stoi(text);
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 32766);
        seen.insert(text);
    }
    // Some repeats are normal: 2000 even draws from 32766 values give about 60, leaving some 1940
    // distinct texts. The bound tolerates up to 99 repeats.
    EXPECT_GT(seen.size(), 1900u);
}

TEST_F(MessageBaseTest, TheHistoryItemsIdBecomesTheLocalId) {
    const auto message = NewIn();
    // With false as the last argument the message takes over the item's id but does not yet count
    // as having the item. The second call, with true, replaces the id and does.
    message->SetHistoryItem(m_fake.NewItem("item-17", false), false);
    EXPECT_EQ(message->LocalId(), "item-17");
    EXPECT_FALSE(message->HasHistoryItem());
    message->SetHistoryItem(m_fake.NewItem("item-18", false), true);
    EXPECT_TRUE(message->HasHistoryItem());
    EXPECT_EQ(message->LocalId(), "item-18");
}

// A resend shares the audio of the message it copies; the original dropping its packets leaves the copy's whole.
TEST_F(MessageBaseTest, ACopyKeepsTheAudioTheOriginalDiscards) {
    const auto original = NewIn();
    original->SetAuthor(L"alice");
    original->SetCodecName("opus");
    original->SetPacketDuration(20);
    original->ProcessBuffer(test::PacketOf({1, 2, 3}, 0));
    original->ProcessBuffer(test::PacketOf({4, 5, 6}, 1));
    const auto copy = NewOut(nullptr, nullptr);
    // The copy has to be made before the discard, while the original still holds its packets.
    copy->CopyAudioFrom(*original);
    original->DiscardPackets();
    EXPECT_TRUE(original->IsDiscarded());
    EXPECT_FALSE(original->HasStoredPackets());
    EXPECT_EQ(copy->GetStoredCount(), 2u);
    EXPECT_EQ(copy->GetAuthor(), L"alice");
    EXPECT_EQ(copy->GetCodecName(), "opus");
    // The packet duration is copied as well: two pieces of 20 ms make 40.
    EXPECT_EQ(copy->GetDuration(), 40u);
}

}  // namespace

/*
 * Tests voice items apart from the database: collecting packets into a payload, reading and
 * writing JSON, recipients and contact ids, display text and delivery state. A received item gets
 * its packets in one go through TakeFinalPackets, a sent one packet by packet through AddPacket;
 * in both cases GetAudioPayload joins them into records and hands them out. The fixture builds
 * both kinds of item around one shared lock and catches their log output. Received goes through
 * FromJson, so it also depends on the rules for which objects are accepted.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CGroup.h"
#include "foundation/CLock.h"
#include "foundation/CLogger.h"
#include "foundation/CucooClock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/ResolveContactId.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/LogSink.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using history_test::ItemJson;
using history_test::Packet;
using history_test::ParseJson;
using history_test::Record;
using history_test::Records;

// The lock is passed to the items by pointer. It is a member here, so it outlives the items, which
// are locals of the tests.
class VoiceItemTest : public ::testing::Test {
protected:
    // The items log through the process's default logger, the most recent one made.
    VoiceItemTest() { m_logger.AddDevice(m_log); }

    // The extra members have to begin with a comma and must include a length or a payload size
    // above zero, or the object is refused. The sender is spliced in without escaping.
    std::unique_ptr<CAudioInHistoryItem> Received(const std::string& extraMembers, const std::string& from = "alice") {
        auto item = std::make_unique<CAudioInHistoryItem>(&m_itemLock);
        const std::string json = R"({"in":1,"time":"0102030405060708","from":")" + from + "\"" + extraMembers + "}";
        EXPECT_TRUE(item->FromJson(ParseJson(json))) << json;
        return item;
    }

    // The first name becomes the primary recipient and the rest additional ones; an empty list
    // gives an item without recipients.
    std::unique_ptr<CAudioOutHistoryItem> Sent(const std::vector<std::wstring>& recipients) {
        auto item = std::make_unique<CAudioOutHistoryItem>(&m_itemLock, "opus", "");
        for (const std::wstring& name : recipients) {
            item->AddRecipientContact(m_contacts.Make(name));
        }
        return item;
    }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    THREAD_MISC::CLock m_itemLock;
    history_test::Contacts m_contacts;
    CucooClock m_clock;
};

TEST_F(VoiceItemTest, AReceivedPayloadIsTheHeaderThenEveryStoredPacketAndIsHandedOutOnce) {
    CAudioInHistoryItem item(&m_itemLock, IncomingVoiceDetails{{}, "opus", m_contacts.Make(L"alice"), L"", L"", {}});
    item.TakeFinalPackets(
        IncomingVoicePackets{Packet(0xAA, 5, 0), {Packet(1, 3, 20), Packet(2, 7, 20), Packet(3, 2, 40)}});
    // The header packet adds 0 ms and the others 20 + 20 + 40 = 80.
    EXPECT_EQ(item.GetDuration(), 80u);
    EXPECT_FALSE(item.IsEmpty());

    item.SetInProgress(true);
    // While the item is in progress no payload is given out, and asking does not use it up: the
    // call after the mark is cleared still gets all of it.
    EXPECT_EQ(item.GetAudioPayload().size, 0u);
    item.SetInProgress(false);
    const AudioPayload payload = item.GetAudioPayload();
    // Four records, each with a head of 4 bytes, make the 16: 5 + 3 + 7 + 2 + 16 = 33 bytes in
    // all.
    ASSERT_EQ(payload.size, 5u + 3 + 7 + 2 + 16);
    ASSERT_EQ(payload.bytes->size(), payload.size);
    const std::vector<Record> records = Records(payload);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].fill, 0xAA);
    EXPECT_EQ(records[0].length, 5u);
    EXPECT_EQ(records[2].length, 7u);
    EXPECT_EQ(records[3].durationMs, 40u);
    EXPECT_EQ(item.GetDataSize(), payload.size);

    const AudioPayload again = item.GetAudioPayload();
    // The first call gave the bytes away. The item remembers their size, so the data size stays 33
    // although no bytes are left.
    EXPECT_EQ(again.size, 0u);
    EXPECT_EQ(again.bytes, nullptr);
    EXPECT_EQ(item.GetDataSize(), payload.size);
}

// A head holds 16 bits of length and 16 of duration: a packet beyond either would misplace every later record.
TEST_F(VoiceItemTest, APacketThatDoesNotFitItsHeadIsLeftOutOfThePayload) {
    auto item = Sent({L"bob"});
    // A duration of 0 is valid: this packet becomes the first record.
    item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(4, 9)), 4, 0);
    item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(65536, 1)), 65536, 20);
    item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(3, 2)), 3, 65536);
    // The stated length of 6 goes beyond the 2 bytes in the buffer, so copying it would read past
    // the end; the packet is left out like the two oversized ones.
    item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(2, 3)), 6, 20);
    // Both fields at 65535, the largest value of 16 bits, still fit.
    item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(65535, 4)), 65535, 65535);
    const AudioPayload payload = item->GetAudioPayload();
    const std::vector<Record> records = Records(payload);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fill, 9);
    EXPECT_EQ(records[1].length, 65535u);
    EXPECT_EQ(records[1].durationMs, 65535u);
    // The two records kept are 4 + 4 and 65535 + 4 bytes, 65547 together.
    EXPECT_EQ(payload.size, 4u + 4 + 65535 + 4);
    EXPECT_EQ(m_log->Count(L"left out of the payload"), 3u);
    EXPECT_EQ(m_log->Count(L"voice packet of 65536 bytes and 20 ms"), 1u);
    EXPECT_EQ(m_log->Count(L"voice packet of 3 bytes and 65536 ms"), 1u);
}

// The capture thread records while the user interface shows the item; every packet ends up in the payload.
TEST_F(VoiceItemTest, PacketsRecordedOnAnotherThreadAllReachThePayload) {
    auto item = Sent({L"bob"});
    constexpr int kPackets = 200;
    std::thread capture([&] {
        for (int n = 0; n < kPackets; ++n) {
            item->AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(3, static_cast<std::uint8_t>(n))), 3, 20);
        }
    });
    // Reads the item while the other thread fills it. The loop ends once the packets add up to 200
    // x 20 = 4000 ms, so it also waits for the last one.
    while (item->GetDuration() < kPackets * 20) {
        item->GetDisplayText(m_clock, false, true);
        item->IsEmpty();
    }
    // The thread uses the item and has to be finished before the payload is taken and the item
    // goes away.
    capture.join();
    const AudioPayload payload = item->GetAudioPayload();
    EXPECT_EQ(Records(payload).size(), static_cast<std::size_t>(kPackets));
    // Handing out the payload does not touch the duration, so 4000 ms are still shown.
    EXPECT_EQ(item->GetDisplayText(m_clock, false, true), L"(0:04.000)");
}

TEST_F(VoiceItemTest, ASentItemReadFromTextRecipientsKeepsTheLastAsItsOnlyRecipient) {
    auto item = std::make_unique<CAudioOutHistoryItem>(&m_itemLock);
    // A plain string in "to" sets the sole recipient anew, so "bob" takes the place of "alice" and
    // no additional recipient is left.
    ASSERT_TRUE(item->FromJson(ParseJson(R"({"in":0,"time":"0102030405060708","dur":5,"to":["alice","bob"]})")));
    EXPECT_EQ(item->GetContactName(), L"bob");
    EXPECT_TRUE(item->GetAdditionalRecipients().empty());
    EXPECT_EQ(item->GetReachedCount(), 1);

    // An empty list, a string in place of the list and a missing "to" all leave no recipient. The
    // last case has one but repeats "dur": its later 0 replaces the 5, and with size 0 nothing is
    // left to play.
    for (const char* to : {R"("to":[])", R"("to":"alice")", R"("x":1)", R"("to":["alice"],"size":0,"dur":0)"}) {
        CAudioOutHistoryItem rejected(&m_itemLock);
        EXPECT_FALSE(
            rejected.FromJson(ParseJson(std::string(R"({"in":0,"time":"0102030405060708","dur":5,)") + to + "}")))
            << to;
    }
}

// A received item needs a length or a payload size, and someone it came from.
TEST_F(VoiceItemTest, AReceivedItemWithoutLengthOrSenderIsRejected) {
    // The first two cases have a sender but neither length nor size. The next three have one of
    // these but no usable sender: it is missing, empty or not a string. An author alone is enough.
    const std::pair<const char*, bool> cases[] = {
        {R"("from":"alice","author":"bob","codec":"opus","data":7,"size":0,"dur":0)", false},
        {R"("from":"alice")", false},
        {R"("codec":"opus","size":40,"dur":600)", false},
        {R"("from":"","author":"","size":40)", false},
        {R"("from":7,"author":["bob"],"dur":600)", false},
        {R"("from":"alice","size":40)", true},
        {R"("author":"bob","dur":600)", true},
    };
    for (const auto& [members, kept] : cases) {
        CAudioInHistoryItem item(&m_itemLock);
        EXPECT_EQ(item.FromJson(ParseJson(std::string(R"({"in":1,"time":"0102030405060708",)") + members + "}")), kept)
            << members;
    }
}

// After a recipient with an id the others join the set, those without an id first; "to" is written back in that
// order behind the primary recipient, and the creation text goes with the first write.
TEST_F(VoiceItemTest, RecipientsWithoutAnIdSortFirstAndAreWrittenBackInSetOrder) {
    CAudioOutHistoryItem item(&m_itemLock, "opus", "created");
    // The entry without a name and the number 7 are skipped. That leaves ann as the primary
    // recipient with zed, Carol and bob beside her, hence the count of 4.
    ASSERT_TRUE(item.FromJson(
        ParseJson(R"({"in":0,"time":"0102030405060708","dur":5,"to":[{"name":"ann","dname":"A","id":"k1"},)"
                  R"({"name":"zed","dname":"Z","id":"k0"},"Carol",{"dname":"no name"},7,{"name":"bob"}]})")));
    EXPECT_EQ(item.GetContactName(), L"ann");
    // The display name "A" given for the primary recipient is not taken over, while zed keeps his
    // "Z".
    EXPECT_EQ(item.GetContactDisplayName(), L"");
    EXPECT_EQ(item.GetReachedCount(), 4);
    EXPECT_EQ(item.GetCreationText(), "created");
    const std::string json = ItemJson(item);
    // bob comes ahead of Carol although he was read later and a capital C has the lower character
    // code: recipients without an id are ordered by name regardless of case.
    EXPECT_NE(json.find(R"("to":[{"name":"ann","dname":"","id":"k1"},{"name":"bob","dname":"","id":""},)"
                        R"({"name":"Carol","dname":"","id":""},{"name":"zed","dname":"Z","id":"k0"}],"type":"ao"})"),
              std::string::npos)
        << json;
    // ItemJson consumed the creation text, so a second write would no longer contain it; the check
    // for "created" has to stand before the write.
    EXPECT_EQ(item.GetCreationText(), "");
}

TEST_F(VoiceItemTest, TheDisplayTextShowsTheLengthOnlyWithTheBodyAndNotWhileRecording) {
    const auto item = Received(R"(,"dur":61234)");
    // 61234 ms are 1 minute, 1 second and 234 ms.
    EXPECT_EQ(item->GetDisplayText(m_clock, false, true), L"(1:01.234)");
    EXPECT_EQ(item->GetDisplayText(m_clock, false, false), L"");
    item->SetInProgress(true);
    EXPECT_EQ(item->GetDisplayText(m_clock, false, true), L"");
    item->SetInProgress(false);
    // A payload size makes the item valid, but without a duration there is no length to show.
    EXPECT_EQ(Received(R"(,"size":9,"dur":0)")->GetDisplayText(m_clock, false, true), L"");
    // Minutes are not carried into hours: 3600001 ms show as 60 minutes and 1 ms.
    EXPECT_EQ(Received(R"(,"dur":3600001)")->GetDisplayText(m_clock, false, true), L"(60:00.001)");

    // The date is formatted in local time and by the locale, so both are pinned for the expected
    // text.
    const test::ScopedEnvironment timeZone("TZ", "UTC");
    const test::ScopedEnvironment locale("LC_ALL", "C");
    // The C library has to reread TZ after the change.
    tzset();
    auto dated = std::make_unique<CAudioInHistoryItem>(&m_itemLock);
    ASSERT_TRUE(dated->FromJson(ParseJson(R"({"in":1,"time":"002006a56048d501","from":"alice","dur":61234})")));
    EXPECT_EQ(dated->FormatLocalDateTime(), L"08/01/19 12:00");
    EXPECT_EQ(dated->GetDisplayText(m_clock, true, true), L"08/01/19 12:00  (1:01.234)");
}

TEST_F(VoiceItemTest, OneRecipientIsReachedOnlyWhenAllButOneRefused) {
    auto item = Sent({L"alice", L"bob", L"carol"});
    item->SetRecipientCount(3);
    // Setting the count marks all three as reached; each drop then stands for one refusal.
    EXPECT_TRUE(item->AllRecipientsReached());
    EXPECT_FALSE(item->OneRecipientReached());
    item->DropReachedRecipient();
    EXPECT_FALSE(item->AllRecipientsReached());
    // With two of three left, neither question is answered with yes.
    EXPECT_FALSE(item->OneRecipientReached());
    item->DropReachedRecipient();
    EXPECT_EQ(item->GetReachedCount(), 1);
    EXPECT_TRUE(item->OneRecipientReached());
    item->DropReachedRecipient();
    item->DropReachedRecipient();
    // One was left before these two drops: the first takes the count to 0 and the second leaves it
    // there instead of going negative.
    EXPECT_EQ(item->GetReachedCount(), 0);
    EXPECT_FALSE(item->AllRecipientsReached());

    auto single = Sent({L"alice"});
    single->SetRecipientCount(1);
    // With a single recipient, one and all are the same, so both hold.
    EXPECT_TRUE(single->OneRecipientReached());
    EXPECT_TRUE(single->AllRecipientsReached());
}

TEST_F(VoiceItemTest, AnItemOverlapsEveryRangeThatSharesOneOfItsBytes) {
    const auto item = Received(R"(,"data":100,"size":50)");
    // The item covers bytes 100 to 149, and the end of a range is exclusive. A range ending at 100
    // or starting at 150 merely touches it, while {0, 101} shares byte 100 and {149, 200} byte
    // 149.
    const std::pair<CHistoryItem::DataRange, bool> cases[] = {
        {{0, 100}, false},  {{0, 101}, true},  {{149, 200}, true}, {{150, 200}, false},
        {{120, 130}, true}, {{50, 300}, true}, {{100, 101}, true},
    };
    for (const auto& [range, overlaps] : cases) {
        EXPECT_EQ(item->OverlapsDataRange(range), overlaps) << range.first << ".." << range.second;
    }
    EXPECT_EQ(item->GetDataRange(), (CHistoryItem::DataRange{100, 150}));
    item->ClearDataRange();
    EXPECT_EQ(item->GetDataRange(), (CHistoryItem::DataRange{0, 0}));
}

TEST_F(VoiceItemTest, RecipientsAndSendersAreFoundByIdOrByName) {
    auto sent = Sent({L"alice", L"bob"});
    // This is a new object, not the one added to the item, so a match has to come from the id or
    // the name rather than the pointer.
    const auto bob = m_contacts.Make(L"bob");
    const auto eve = m_contacts.Make(L"eve");
    EXPECT_TRUE(sent->HasRecipient(bob));
    EXPECT_FALSE(sent->HasRecipient(eve));
    // Null is no recipient, but as a filter in BelongsTo below it lets the item through.
    EXPECT_FALSE(sent->HasRecipient(nullptr));
    EXPECT_TRUE(sent->BelongsTo(bob));
    EXPECT_FALSE(sent->BelongsTo(eve));
    EXPECT_TRUE(sent->BelongsTo(nullptr));
    EXPECT_TRUE(sent->MatchesText(L"BO", {}));
    EXPECT_FALSE(sent->MatchesText(L"EVE", {}));
    // The map replaces names one by one: bob has an entry, alice keeps her own name.
    EXPECT_EQ(sent->GetTitle({{L"bob", L"Bobby"}}), L"alice, Bobby");

    const auto received = Received(R"(,"dur":5)");
    EXPECT_TRUE(received->BelongsTo(m_contacts.Make(L"ALICE")));
    EXPECT_FALSE(received->BelongsTo(bob));
    EXPECT_TRUE(received->MatchesText(L"LIC", {}));
    // The search also looks at the display name from the map, so the item is found by a word it
    // does not contain itself.
    EXPECT_TRUE(received->MatchesText(L"ALLY", {{L"alice", L"Ally"}}));
    EXPECT_EQ(received->GetTitle({{L"alice", L"Ally"}}), L"Ally");
}

TEST_F(VoiceItemTest, AContactIdComesFromTheListForChannelsAndFromTheNameForContacts) {
    const auto group = std::make_shared<BUDDY_::CGroup>(L"sales", std::make_shared<THREAD_MISC::CLock>());
    BUDDY_::CBuddyListSnapshot contacts(nullptr, false, false, {group, m_contacts.Make(L"alice", L"Alice A")});

    const auto fromGroup = Received(R"(,"dur":5,"author":"alice")", "sales");
    // A name found in the list gives the key of that entry, here the group's own. An unknown name
    // on this item, which has an author, falls back to a channel key made from the name.
    EXPECT_EQ(ResolveContactId(contacts, *fromGroup, L"sales"), group->GetKey());
    EXPECT_EQ(ResolveContactId(contacts, *fromGroup, L"unknown"), BUDDY_::CItem::MakeChannelKey(L"unknown"));
    fromGroup->ResolveContact(contacts);
    EXPECT_EQ(fromGroup->GetContactId(), group->GetKey());
    // Resolving also fills in the author's display name from the list, since the JSON gave only
    // the name.
    EXPECT_EQ(fromGroup->GetAuthorDisplayName(), L"Alice A");

    // An item of the old form keys its recents entry by the id it finds.
    auto legacy = std::make_unique<CAudioInHistoryItem>(&m_itemLock);
    // Without "in" the object is of the old form, and its recents key stays empty until the
    // contact is resolved.
    ASSERT_TRUE(legacy->FromJson(ParseJson(R"({"time":"0102030405060708","dur":5,"from":"alice"})")));
    EXPECT_EQ(legacy->GetRecentId(), "");
    legacy->ResolveContact(contacts);
    EXPECT_EQ(legacy->GetContactId(), BUDDY_::CItem::MakeBuddyKey(L"alice"));
    EXPECT_EQ(legacy->GetContactDisplayName(), L"Alice A");
    EXPECT_EQ(legacy->GetRecentId(), BUDDY_::CItem::MakeBuddyKey(L"alice"));
}

TEST_F(VoiceItemTest, OnlyVoiceItemsTurnIntoVoiceItems) {
    // The pointers are held as the base type, so the conversion has to find out the real kind; it
    // returns the same object, not a copy.
    const std::shared_ptr<CHistoryItem> received = Received(R"(,"dur":5)");
    const std::shared_ptr<CHistoryItem> sent = Sent({L"bob"});
    EXPECT_EQ(ToAudioHistoryItem(received).get(), received.get());
    EXPECT_EQ(ToAudioHistoryItem(sent).get(), sent.get());
    EXPECT_EQ(ToAudioHistoryItem(nullptr), nullptr);
}

// A received message that starts over forgets its voice, its payload range and its delivery status.
TEST_F(VoiceItemTest, ResettingTheAudioLeavesAnEmptyItemWithoutStatus) {
    const auto item = Received(R"(,"pr":16,"data":100,"size":50,"dur":900)");
    // Gives the item real packets besides the size and duration from the JSON, so the reset has
    // both to clear.
    item->TakeFinalPackets(IncomingVoicePackets{Packet(0xAA, 5, 0), {Packet(1, 3, 20)}});
    ASSERT_FALSE(item->IsEmpty());
    item->ResetAudio();
    EXPECT_EQ(item->GetDataRange(), (CHistoryItem::DataRange{0, 0}));
    EXPECT_EQ(item->GetDeliveryStatus(), 0u);
    EXPECT_EQ(item->GetDuration(), 0u);
    EXPECT_TRUE(item->IsEmpty());
    // The packets themselves must be gone, not just the duration; the sender stays, so the item
    // can be filled again.
    EXPECT_EQ(item->GetAudioPayload().size, 0u);
    EXPECT_EQ(item->GetContactName(), L"alice");
}

TEST_F(VoiceItemTest, TheReceiptIsSentOnceUntilTheMarkIsCleared) {
    const auto item = Received(R"(,"dur":5)");
    // The call returns true to the one who sets the mark, and that caller sends the receipt; later
    // callers get false until the mark is cleared.
    EXPECT_TRUE(item->TestAndSetReceiptSent());
    EXPECT_FALSE(item->TestAndSetReceiptSent());
    item->ClearReceiptSent();
    EXPECT_TRUE(item->TestAndSetReceiptSent());
    EXPECT_FALSE(item->TestAndSetReceiptSent());
}

// An item the server knows waits for its receipt: only received or viewed settle it.
TEST_F(VoiceItemTest, AStatusIsSettledWithoutAServerIdOrOnceReceivedOrViewed) {
    // Without a server id any status here is settled. With one, 16, 48 (16 + 32) and 255 settle
    // it, while 0, 8 and the failure status 0xFF0000, whose low eight bits are all clear, do not.
    const std::tuple<const char*, std::uint32_t, bool> cases[] = {
        {"", 0, true},    {"", 8, true},    {"u1", 0, false},  {"u1", 8, false},
        {"u1", 16, true}, {"u1", 48, true}, {"u1", 255, true}, {"u1", 0xFF0000, false},
    };
    for (const auto& [uid, status, settled] : cases) {
        const auto item = Received(R"(,"dur":5)");
        item->SetUniqueServerId(uid);
        item->SetDeliveryStatus(status);
        EXPECT_EQ(item->IsStatusSettled(), settled) << uid << " " << status;
    }
}

}  // namespace

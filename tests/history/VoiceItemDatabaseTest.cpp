/*
 * Tests that voice items survive the way through the database. Each test builds a received or sent
 * item, inserts it, checks single columns as typed text such as "I:1" or "T:speex", and in most
 * cases loads the row into an empty item to compare the getters. The clock is fixed at one second
 * after the Unix epoch, so stored and loaded times can be compared exactly. Loading also fixes the
 * recents key, which a newly built item still computes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CItem.h"
#include "foundation/CLock.h"
#include "foundation/Clocks.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/history/ItemDatabaseFixture.h"

namespace {

using history_test::Row;

// The file time of 1970-01-01 is 116444736000000000; one second adds 10000000 units of 100 ns.
constexpr std::uint64_t kOneSecondAfterEpoch = 116444736010000000ULL;

class VoiceItemDatabaseTest : public history_test::ItemDatabaseFixture {
protected:
    VoiceItemDatabaseTest() { m_clock->SetUnixMs(1000); }

    // Hides the fixture's Load, hence the qualified call inside. It supplies the empty item, which
    // needs the shared lock at construction.
    template <class Item>
    std::unique_ptr<Item> Load(const std::string& historyId) {
        return ItemDatabaseFixture::Load(std::make_unique<Item>(&m_itemLock), historyId);
    }

    // Items keep working with this lock through a pointer. As a member of the fixture it outlives
    // the items, which are locals of the tests.
    THREAD_MISC::CLock m_itemLock;
    history_test::Contacts m_contacts;
};

TEST_F(VoiceItemDatabaseTest, AReceivedItemReadsBackWithItsFieldsAndAFixedRecentsKey) {
    IncomingVoiceDetails details{};
    // Reads the clock set in the constructor, which is why the time below is known in advance.
    GetSystemFileTime(&details.time);
    details.codecName = "speex";
    details.sender = m_contacts.Make(L"Dispatch");
    details.author = L"alice";
    details.authorDisplayName = L"Alice A";
    details.crosslink = std::make_shared<CCrosslinkMsgDetails>(L"boss", "link7", L"Acme", "logo");
    CAudioInHistoryItem item(&m_itemLock, details);
    item.SetExternalId("e1");
    item.SetUniqueServerId("u1");
    item.SetEmergencyId("em1");
    item.SetDeliveryStatus(16);
    item.SetRead(true);
    EXPECT_EQ(item.GetTime().value, kOneSecondAfterEpoch);
    // The key becomes fixed by the way through the database, not by building the item; the loaded
    // copy below reports it as fixed.
    EXPECT_FALSE(item.IsRecentIdFixed());
    Insert(item);

    // The column counts whole seconds since the Unix epoch, so the clock's 1000 ms are stored as
    // 1.
    EXPECT_EQ(Column("Timestamp", item.GetHistoryId()), (std::vector<Row>{{"I:1"}}));
    EXPECT_EQ(Column("Type, Channel, ContactSingle, Codec", item.GetHistoryId()),
              (std::vector<Row>{{"I:1", "I:1", "I:1", "T:speex"}}));
    const auto back = Load<CAudioInHistoryItem>(item.GetHistoryId());
    EXPECT_EQ(back->GetTime().value, kOneSecondAfterEpoch);
    EXPECT_EQ(back->GetHistoryId(), item.GetHistoryId());
    EXPECT_EQ(back->GetExternalId(), "e1");
    EXPECT_EQ(back->GetUniqueServerId(), "u1");
    EXPECT_EQ(back->GetEmergencyId(), "em1");
    EXPECT_EQ(back->GetDeliveryStatus(), 16u);
    EXPECT_TRUE(back->IsRead());
    EXPECT_TRUE(back->IsIncoming());
    EXPECT_EQ(back->GetContactName(), L"Dispatch");
    // The id is the key of a contact made from the name, and must come back unchanged from the
    // row.
    EXPECT_EQ(back->GetContactId(), BUDDY_::CItem::MakeBuddyKey(L"Dispatch"));
    EXPECT_EQ(back->GetAuthorName(), L"alice");
    EXPECT_EQ(back->GetAuthorDisplayName(), L"Alice A");
    EXPECT_EQ(back->GetCodec(), "speex");
    EXPECT_TRUE(back->IsChannel());
    ASSERT_NE(back->GetCrosslinkDetails(), nullptr);
    EXPECT_EQ(back->GetCrosslinkDetails()->GetLinkId(), "link7");
    EXPECT_TRUE(back->IsRecentIdFixed());
    EXPECT_EQ(back->GetRecentId(), item.ComputeRecentId());
}

TEST_F(VoiceItemDatabaseTest, ASentItemKeepsItsAdditionalRecipientsInSetOrder) {
    CAudioOutHistoryItem item(&m_itemLock, "opus", "hello");
    // The first recipient added becomes the item's contact; the other two become additional
    // recipients.
    for (const wchar_t* name : {L"alice", L"bob", L"carol"}) {
        item.AddRecipientContact(m_contacts.Make(name, std::wstring(name) + L" Full"));
    }
    // One packet of 10 bytes and 1500 ms gives the item the length that the Duration column must
    // show.
    item.AddPacket(MakeSharedBytes(std::vector<std::uint8_t>(10, 1)), 10, 1500);
    Insert(item);

    // ContactSingle is 0 because the item has more than one recipient.
    EXPECT_EQ(Column("Type, ContactSingle, Duration", item.GetHistoryId()),
              (std::vector<Row>{{"I:2", "I:0", "I:1500"}}));
    const auto back = Load<CAudioOutHistoryItem>(item.GetHistoryId());
    EXPECT_EQ(back->GetContactName(), L"alice");
    EXPECT_EQ(back->GetContactDisplayName(), L"alice Full");
    EXPECT_EQ(back->GetContactId(), BUDDY_::CItem::MakeBuddyKey(L"alice"));
    EXPECT_FALSE(back->IsIncoming());
    EXPECT_FALSE(back->IsChannel());
    EXPECT_EQ(back->GetDuration(), 1500u);
    EXPECT_EQ(back->GetTime().value, kOneSecondAfterEpoch);
    // The count covers the primary recipient and the two additional ones.
    EXPECT_EQ(back->GetReachedCount(), 3);
    EXPECT_TRUE(back->IsRecentIdFixed());
    EXPECT_EQ(back->GetRecentId(), item.ComputeRecentId());

    std::vector<std::string> writtenIds;
    std::vector<std::string> readIds;
    for (const HistoryRecipient& recipient : item.GetAdditionalRecipients()) {
        writtenIds.push_back(recipient.Id);
    }
    for (const HistoryRecipient& recipient : back->GetAdditionalRecipients()) {
        readIds.push_back(recipient.Id);
        EXPECT_EQ(recipient.DisplayName, recipient.Name + L" Full");
    }
    // The sizes have to be asserted before the elements are used, since an index into a shorter
    // vector would be undefined.
    ASSERT_EQ(writtenIds.size(), 2u);
    // Additional recipients are ordered by id, not by the order they were added in, and reading
    // must give the same order.
    EXPECT_LT(writtenIds[0], writtenIds[1]);
    EXPECT_EQ(readIds, writtenIds);
}

TEST_F(VoiceItemDatabaseTest, AnEmptyFixedRecentsKeyIsStoredAsNullAndReadBackEmpty) {
    CAudioInHistoryItem item(&m_itemLock);
    // An item of the current form read from JSON has its recents key fixed at once, here to an
    // empty one since the object names none.
    ASSERT_TRUE(item.FromJson(history_test::ParseJson(
        R"({"in":1,"time":"0102030405060708","id":"0123456789abcdef0123456789abcdef","size":4,"from":"bob"})")));
    ASSERT_TRUE(item.IsRecentIdFixed());
    Insert(item);

    EXPECT_EQ(Column("RecentId", item.GetHistoryId()), (std::vector<Row>{{"NULL"}}));
    const auto back = Load<CAudioInHistoryItem>(item.GetHistoryId());
    // A NULL in the column must not be taken for a key still to be computed: the loaded item is
    // fixed and stays empty.
    EXPECT_TRUE(back->IsRecentIdFixed());
    EXPECT_EQ(back->GetRecentId(), "");
}

TEST_F(VoiceItemDatabaseTest, AnUpdateRewritesTheRowOfTheItemsId) {
    CAudioOutHistoryItem item(&m_itemLock, "amr", "");
    item.AddRecipientContact(m_contacts.Make(L"alice"));
    Insert(item);
    // 0xFF0000 is 16711680 in decimal, the form in which the column shows it.
    item.SetDeliveryStatus(0xFF0000);
    item.SetRead(true);
    Update(item);

    EXPECT_EQ(Column("DeliveryStatus, Read", item.GetHistoryId()), (std::vector<Row>{{"I:16711680", "I:1"}}));
    // Still a single row: the update changed the one with the item's id and added none.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Entries"), (std::vector<Row>{{"I:1"}}));
}

}  // namespace

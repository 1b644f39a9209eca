/*
 * Runs a SQLite-backed message history store against a real database file and checks its paging,
 * searching, deleting, read and answered marks, recents entries and recovery after a busy file.
 * Tests usually add items through the store, query it, and compare the result with the very
 * objects they added, so many expectations are about pointer identity as well as content. Where
 * the stored form matters, rows are read straight from the file with FileColumn or FileRows,
 * bypassing the store. Item times are small second offsets from one fixed start, which lets the
 * expected order be worked out by hand.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/CBuddy.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CRecentItem.h"
#include "history/HistoryTime.h"
#include "history/SharedItemLock.h"
#include "tests/history/StoreFixture.h"

namespace {

using history_test::Row;

// The contacts, the clock, the log and the direct file queries come from the base fixture; this
// class adds an opened store and helpers that turn item lists into comparable texts.
class StoreOperationsTest : public history_test::StoreFixture {
protected:
    // The base fixture is fully constructed before this initializer runs, so OpenStore can rely on
    // its members.
    StoreOperationsTest() : m_store(OpenStore()) {}

    // Texts with bob at the times 1 to `count`, each named by its number, with carol's texts between them.
    std::vector<std::shared_ptr<CTextMessageHistoryItem>> BobTexts(int count) {
        // Bob's texts are ten seconds apart: "#3" is stored at 30 and the carol text after it at
        // 35. The returned pointers keep bob's items alive, which the identity checks of the
        // callers need; carol's are released at once.
        std::vector<std::shared_ptr<CTextMessageHistoryItem>> texts;
        for (int number = 1; number <= count; ++number) {
            texts.push_back(SentText(m_bob, L"#" + std::to_wstring(number), number * 10));
            m_store->AddItem(texts.back());
            m_store->AddItem(SentText(m_carol, L"carol", number * 10 + 5));
        }
        return texts;
    }

    // An item that isn't a text becomes "?", so a wrong kind in a result shows as a readable
    // mismatch instead of a null dereference.
    static std::vector<std::wstring> Texts(const HistoryItemList& items) {
        std::vector<std::wstring> texts;
        for (const auto& item : items) {
            const auto text = std::dynamic_pointer_cast<CTextHistoryItemBase>(item);
            texts.push_back(text ? text->GetStoredText() : L"?");
        }
        return texts;
    }

    // Both ends are included: Numbered(15, 17) gives "#15", "#16", "#17".
    static std::vector<std::wstring> Numbered(int first, int last) {
        std::vector<std::wstring> texts;
        for (int number = first; number <= last; ++number) {
            texts.push_back(L"#" + std::to_wstring(number));
        }
        return texts;
    }

    // Uses the same start as the stored timestamps, so TimeOf(250) is exactly the time of "#25"
    // from BobTexts.
    plat::FILETIME TimeOf(int seconds) const {
        return history::StoredSecondsToFileTime(history_test::kStoreStart + seconds);
    }

    // Loads the recents afresh on every call, so it reflects the store's state after the preceding
    // step. Null is returned when the entry is gone.
    std::shared_ptr<CHistoryItem> RecentOf(const std::string& recentId) {
        RecentsMap recents;
        m_store->GetRecents(recents);
        const auto found = recents.find(recentId);
        return found == recents.end() ? nullptr : found->second->GetItem();
    }

    // Held by pointer so that a test can close the store and open it again on the same file. As a
    // member of the derived class it is destroyed before the fixture's own members.
    std::unique_ptr<CHistoryItemsStorgeSqlite> m_store;
};

TEST_F(StoreOperationsTest, AContactPageIsTheNewestItemsOldestFirst) {
    BobTexts(50);
    const std::pair<std::size_t, std::vector<std::wstring>> cases[] = {
        {20, Numbered(31, 50)}, {0, Numbered(1, 50)}, {60, Numbered(1, 50)}, {1, Numbered(50, 50)}};
    // A limit counts from the newest end: 20 of 50 leaves "#31" to "#50". Zero means no limit, and
    // a limit above the number of items returns them all. Carol's interleaved texts must not use
    // up places in the page.
    for (const auto& [limit, expected] : cases) {
        HistoryItemList items;
        m_store->GetContactPage(m_bob, items, limit);
        EXPECT_EQ(Texts(items), expected) << limit;
    }
    HistoryItemList none;
    // A null contact is accepted and leaves the list empty.
    m_store->GetContactPage(nullptr, none, 20);
    EXPECT_TRUE(none.empty());
}

TEST_F(StoreOperationsTest, APageAroundATimeIsTheItemsBeforeItThenEveryItemFromIt) {
    BobTexts(50);
    HistoryItemList around;
    // The limit applies only to the part before the time. "#25" is at 250, so ten earlier items
    // give "#15" to "#24", followed by all 26 from "#25" to "#50".
    m_store->GetContactPageAround(m_bob->GetKey(), 0, around, 10, TimeOf(250));
    std::vector<std::wstring> expected = Numbered(15, 50);
    EXPECT_EQ(Texts(around), expected);

    HistoryItemList before;
    // The boundary is exclusive: "#25", stored exactly at 250, is left out.
    m_store->GetContactPageBefore(m_bob->GetKey(), before, 10, TimeOf(250), "");
    EXPECT_EQ(Texts(before), Numbered(15, 24));
    HistoryItemList nothing;
    // Here a limit of zero yields nothing, unlike GetContactPage, where zero lifts the limit.
    m_store->GetContactPageBefore(m_bob->GetKey(), nothing, 0, TimeOf(250), "");
    EXPECT_TRUE(nothing.empty());
}

// Texts stored in one second keep the order they were stored in, and the page before one of them holds those stored
// before it in that second, which the second alone could not tell apart.
TEST_F(StoreOperationsTest, PagesOfOneSecondFollowTheOrderOfStoringAndThePageBeforeAnItemStopsAtIt) {
    std::vector<std::shared_ptr<CTextMessageHistoryItem>> texts;
    for (int number = 1; number <= 8; ++number) {
        // "#1" is at 10, "#2" at 20, and "#3" to "#8" share second 30.
        texts.push_back(SentText(m_bob, L"#" + std::to_wstring(number), number <= 2 ? number * 10 : 30));
        m_store->AddItem(texts.back());
    }
    HistoryItemList newest;
    // The cut falls inside the shared second, so the limit has to respect storing order to choose
    // "#5" to "#8" out of the six.
    m_store->GetContactPage(m_bob, newest, 4);
    EXPECT_EQ(Texts(newest), Numbered(5, 8));
    HistoryItemList before;
    // texts[4] is "#5". The three before it are "#3" and "#4" from its own second and "#2" from an
    // earlier one.
    m_store->GetContactPageBefore(m_bob->GetKey(), before, 3, TimeOf(30), texts[4]->GetHistoryId());
    EXPECT_EQ(Texts(before), Numbered(2, 4));
    HistoryItemList bySecond;
    // With an id the store doesn't know, only the time decides, so the whole of second 30 is
    // excluded and just "#1" and "#2" remain.
    m_store->GetContactPageBefore(m_bob->GetKey(), bySecond, 3, TimeOf(30), "unknown");
    EXPECT_EQ(Texts(bySecond), Numbered(1, 2));
    HistoryItemList around;
    // One item before second 30, then everything in it.
    m_store->GetContactPageAround(m_bob->GetKey(), 0, around, 1, TimeOf(30));
    EXPECT_EQ(Texts(around), Numbered(2, 8));
}

// A search lists the texts of one second in the order they were stored in too, with a limit as without one.
TEST_F(StoreOperationsTest, ASearchOfOneSecondFollowsTheOrderOfStoring) {
    for (int number = 1; number <= 6; ++number) {
        // Odd numbers go to bob and even ones to carol, so the order has to hold across
        // conversations as well.
        m_store->AddItem(SentText(number % 2 != 0 ? m_bob : m_carol, L"#" + std::to_wstring(number), 30));
    }
    // A limit keeps the newest matches but still lists them oldest first: 4 of 6 gives "#3" to
    // "#6".
    const std::tuple<std::wstring, std::size_t, std::vector<std::wstring>> cases[] = {
        {L"", 0, Numbered(1, 6)}, {L"", 4, Numbered(3, 6)}, {L"#", 0, Numbered(1, 6)}, {L"#", 2, Numbered(5, 6)}};
    for (const auto& [text, limit, expected] : cases) {
        HistoryItemList items;
        m_store->Search(text, 0, items, limit);
        EXPECT_EQ(Texts(items), expected) << "\"" << text << "\" " << limit;
    }
}

// Search texts are data: an apostrophe, "%", "_" and "\" match themselves, and letters match in either case.
TEST_F(StoreOperationsTest, SearchFindsTheTextLiterally) {
    // "axb" and "Cxpath" are decoys: they would turn up if "_" acted as a wildcard or the
    // backslash were not matched as itself.
    const std::wstring messages[] = {L"hello world", L"it's fine", L"100% sure", L"a_b",
                                     L"axb",         L"C:\\path",  L"Cxpath"};
    for (int index = 0; index < 7; ++index) {
        // The index doubles as the time, so array order is also the expected result order. The
        // loop bound has to match the array's length.
        m_store->AddItem(SentText(m_bob, messages[index], index));
    }
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"it's", {L"it's fine"}}, {L"%", {L"100% sure"}},       {L"_", {L"a_b"}},
        {L"\\", {L"C:\\path"}},    {L"HELLO", {L"hello world"}}, {L"'; DROP TABLE Entries; --", {}}};
    for (const auto& [text, expected] : cases) {
        HistoryItemList items;
        m_store->Search(text, 0, items, 0);
        EXPECT_EQ(Texts(items), expected) << text;
    }
    HistoryItemList all;
    m_store->Search(L"", 0, all, 0);
    EXPECT_EQ(all.size(), 7u);
    HistoryItemList newest;
    m_store->Search(L"", 0, newest, 3);
    EXPECT_EQ(Texts(newest), (std::vector<std::wstring>{L"axb", L"C:\\path", L"Cxpath"}));
    HistoryItemList byName;
    // No message contains this word, yet bob's two newest texts are expected: a search also
    // matches on the contact, not just on the message.
    m_store->Search(L"builder", 0, byName, 2);
    EXPECT_EQ(Texts(byName), (std::vector<std::wstring>{L"C:\\path", L"Cxpath"}));
    // The table and its seven rows survive the search whose text contains an SQL statement.
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries"), (std::vector<std::string>{"I:7"}));
}

TEST_F(StoreOperationsTest, ImagesAreFoundByContactAndByText) {
    // Both text arguments are empty, so the search below can't find the image through a message of
    // its own.
    const auto image = std::make_shared<CHistoryItemImage>(false, *m_bob, L"", L"", TimeOf(1), TimeOf(1), "image/png",
                                                           CHistoryItemImage::kCamera);
    m_store->AddItem(image);
    m_store->AddItem(SentText(m_bob, L"not a picture", 2));
    HistoryItemList images;
    m_store->GetContactImages(m_bob, images);
    // The text stored for the same contact must be filtered out, leaving the image alone.
    EXPECT_EQ(images, HistoryItemList{image});
    HistoryItemList found;
    m_store->SearchImages(L"Builder", 0, found);
    EXPECT_EQ(found, HistoryItemList{image});
    HistoryItemList none;
    m_store->SearchImages(L"Singer", 0, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(StoreOperationsTest, AnItemHasOneObjectWhileItIsHeldAndANewOneAfterHousekeeping) {
    auto text = SentText(m_bob, L"once", 1);
    const std::string id = text->GetHistoryId();
    m_store->AddItem(text);
    EXPECT_EQ(m_store->FindItem(id), text);
    // Ids are not trimmed: leading spaces make the lookup miss.
    EXPECT_EQ(m_store->FindItem("  " + id).get(), nullptr);
    HistoryItemList page;
    m_store->GetContactPage(m_bob, page, 0);
    EXPECT_EQ(page, HistoryItemList{text});
    std::string upper = id;
    for (char& character : upper) {
        // The cast to unsigned char is needed because std::toupper is undefined for negative char
        // values.
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    // Ids match regardless of letter case and still lead to the same live object.
    EXPECT_EQ(m_store->FindItem(upper), text);

    // A weak pointer watches the object without keeping it alive. Once the test drops its own
    // references the object expires, which shows that the store holds no strong one.
    const std::weak_ptr<CHistoryItem> first = text;
    text.reset();
    page.clear();
    EXPECT_TRUE(first.expired());
    m_store->Housekeep();
    // The old object is gone, so this one has to be rebuilt from the stored row. While it is held,
    // the next lookup must return it again instead of a second copy.
    const auto again = m_store->FindItem(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<CTextHistoryItemBase>(again)->GetStoredText(), L"once");
    EXPECT_EQ(m_store->FindItem(id), again);
}

TEST_F(StoreOperationsTest, DeletingNothingIsFalseAndChangesNothing) {
    BobTexts(3);
    EXPECT_FALSE(m_store->DeleteItems({}));
    // A list holding only null counts as nothing to delete and gives false, whereas a single null
    // passed to DeleteItem gives true. The six rows are three of bob's and three of carol's.
    EXPECT_FALSE(m_store->DeleteItems({nullptr}));
    EXPECT_TRUE(m_store->DeleteItem(nullptr));
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries"), (std::vector<std::string>{"I:6"}));
}

TEST_F(StoreOperationsTest, DeletingARecentsEntrysNewestItemPointsItAtTheNextAndTheLastRemovesIt) {
    const auto texts = BobTexts(3);
    const std::string recentId = texts.front()->GetRecentId();
    // Comparing pointers works here because `texts` keeps the items alive throughout.
    EXPECT_EQ(RecentOf(recentId), texts[2]);
    EXPECT_TRUE(m_store->DeleteItem(texts[2]));
    EXPECT_EQ(RecentOf(recentId), texts[1]);
    EXPECT_EQ(m_store->FindItem(texts[2]->GetHistoryId()), nullptr);
    // These are bob's last two items, so the recents entry must vanish from the loaded map and
    // from the table, while carol's stays.
    EXPECT_TRUE(m_store->DeleteItems({texts[0], texts[1]}));
    EXPECT_EQ(RecentOf(recentId), nullptr);
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Recents WHERE RecentId='" + recentId + "'"),
              (std::vector<std::string>{"I:0"}));
    EXPECT_NE(RecentOf(m_carol->GetKey()), nullptr);
}

TEST_F(StoreOperationsTest, ManyItemsAreDeletedWithTheirPayloadFiles) {
    HistoryItemList voices;
    for (int index = 0; index < 600; ++index) {
        // The items are kept in the list because their ids are needed after the deletion to check
        // that each payload file is gone.
        voices.push_back(ReceivedVoice(m_bob, 100, index));
        Store(*m_store, voices.back());
    }
    m_store->AddItem(SentText(m_bob, L"stays", 5000));
    EXPECT_TRUE(m_store->DeleteItems(voices));
    for (const auto& voice : voices) {
        EXPECT_FALSE(HasPayloadFile(voice->GetHistoryId()));
    }
    // A single remaining row proves both that the 600 voice rows were deleted and that the
    // unrelated text was spared.
    EXPECT_EQ(FileColumn("SELECT Message FROM Entries"), (std::vector<std::string>{"T:stays"}));
}

TEST_F(StoreOperationsTest, ASentVoiceItemKeepsItsRecipientsUntilItIsDeleted) {
    auto voice = std::make_shared<CAudioOutHistoryItem>(&history::SharedItemLock(), "opus", "");
    voice->AddRecipientContact(m_bob);
    voice->AddRecipientContact(m_carol);
    const std::string id = voice->GetHistoryId();
    m_store->AddItem(voice);
    // Releasing the only reference and housekeeping forces FindItem to rebuild the item, so the
    // recipients checked below come from the database.
    voice.reset();
    m_store->Housekeep();
    const auto read = std::dynamic_pointer_cast<CAudioOutHistoryItem>(m_store->FindItem(id));
    ASSERT_NE(read, nullptr);
    // The first contact added becomes the primary recipient and later ones are additional.
    EXPECT_EQ(read->GetPrimaryRecipient().Name, L"bob");
    // An assertion that stops the test, since the next line dereferences the first element.
    ASSERT_EQ(read->GetAdditionalRecipients().size(), 1u);
    EXPECT_EQ(read->GetAdditionalRecipients().begin()->Name, L"carol");
    EXPECT_TRUE(m_store->DeleteItem(read));
    // The recipients live in a table of their own, so deleting the item has to clear their rows
    // too.
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM AdditionalRecipients"), (std::vector<std::string>{"I:0"}));
}

// An incoming item is unanswered until the user sends something later (the interval later, when one is given)
// or marks the entry answered.
TEST_F(StoreOperationsTest, TheFirstUnansweredItemComesAfterTheLastAnswer) {
    const auto first = ReceivedText(m_bob, L"call me", 10);
    const std::string recentId = first->GetRecentId();
    m_store->AddItem(first);
    m_store->AddItem(ReceivedText(m_bob, L"please", 20));
    // Both texts are open, and the older one, at 10, is the first.
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 0), first);
    // One sent text at 30 answers everything received before it.
    m_store->AddItem(SentText(m_bob, L"calling", 30));
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 0), nullptr);
    const auto later = ReceivedText(m_bob, L"again", 40);
    m_store->AddItem(later);
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 0), later);
    // The text at 40 came 10 after the answer at 30, which is within the interval of 15, so it
    // isn't reported.
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 15), nullptr);
    // The mark at 45 covers the text at 40 without anything being sent; the one received at 60 is
    // open again.
    m_store->SetRecentAnswered(recentId, TimeOf(45));
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 0), nullptr);
    const auto latest = ReceivedText(m_bob, L"hello?", 60);
    m_store->AddItem(latest);
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 0), latest);
    At(70);
    // A zero time stands for the current time, which the fixture's clock has just been set to. The
    // query below finds a single row at 70, so the new mark replaced the one at 45.
    m_store->SetRecentAnswered(recentId, plat::FILETIME{});
    EXPECT_EQ(m_store->FindFirstUnanswered(recentId, 0), nullptr);
    EXPECT_EQ(FileColumn("SELECT Timestamp FROM AnsweredTimestamps"),
              (std::vector<std::string>{"I:" + std::to_string(history_test::kStoreStart + 70)}));
}

TEST_F(StoreOperationsTest, ADeliveryStatusReachesTheRowsAndTheLiveSentItem) {
    const auto sent = SentText(m_bob, L"sent", 1);
    const auto received = ReceivedText(m_bob, L"received", 2);
    // Giving both items the same server id leaves the direction flag as the only thing that can
    // tell them apart in the updates below.
    received->SetUniqueServerId(sent->GetUniqueServerId());
    m_store->AddItem(sent);
    m_store->AddItem(received);
    const std::uint32_t receivedStatus = received->GetDeliveryStatus();
    // With false the sent item is meant: its row and its live object both take the 8, and the
    // received item is untouched.
    m_store->UpdateDeliveryStatus(m_bob->GetKey(), sent->GetUniqueServerId(), 0, false, 8);
    EXPECT_EQ(sent->GetDeliveryStatus(), 8u);
    EXPECT_EQ(received->GetDeliveryStatus(), receivedStatus);
    EXPECT_EQ(FileColumn("SELECT DeliveryStatus FROM Entries ORDER BY Timestamp"),
              (std::vector<std::string>{"I:8", "I:" + std::to_string(receivedStatus)}));
    // With true the received item's row changes to 48, but its live object keeps the old status.
    // The row and the object can therefore differ for received items.
    m_store->UpdateDeliveryStatus(m_bob->GetKey(), sent->GetUniqueServerId(), 0, true, 48);
    EXPECT_EQ(sent->GetDeliveryStatus(), 8u);
    EXPECT_EQ(received->GetDeliveryStatus(), receivedStatus);
    EXPECT_EQ(FileColumn("SELECT DeliveryStatus FROM Entries ORDER BY Timestamp"),
              (std::vector<std::string>{"I:8", "I:48"}));
    EXPECT_EQ(m_store->FindStoredCopy(received), received);
    EXPECT_EQ(m_store->FindByServerId(m_bob->GetKey(), sent->GetUniqueServerId(), false), sent);
}

TEST_F(StoreOperationsTest, MarkingAContactReadGivesItsLiveUnreadItems) {
    auto held = ReceivedText(m_bob, L"held", 1);
    m_store->AddItem(held);
    // Nothing owns this text after the call, so it has a row but no live object. Marking the
    // contact read must update that row, yet the returned list holds only `held`.
    m_store->AddItem(ReceivedText(m_bob, L"released", 2));
    m_store->AddItem(ReceivedText(m_carol, L"other", 3));
    EXPECT_EQ(m_store->FindFirstUnread(m_bob->GetKey()), held);
    HistoryItemList live;
    m_store->MarkContactRead(m_bob, live);
    EXPECT_EQ(live, HistoryItemList{held});
    EXPECT_EQ(m_store->FindFirstUnread(m_bob->GetKey()), nullptr);
    EXPECT_EQ(FileColumn("SELECT Read FROM Entries ORDER BY Timestamp"),
              (std::vector<std::string>{"I:1", "I:1", "I:0"}));
    // SetRead alters only the object; SetItemRead brings the change to the store, where the item
    // then counts as unread again.
    held->SetRead(false);
    m_store->SetItemRead(held);
    EXPECT_EQ(m_store->FindFirstUnread(m_bob->GetKey()), held);
}

TEST_F(StoreOperationsTest, FindsTheLastItemOfAKindAndByEmergency) {
    const auto alert = std::make_shared<CCallAlertHistoryItem>(*m_bob, L"", 0);
    const auto voice = ReceivedVoice(m_bob, 1000, 5);
    voice->SetEmergencyId("em7");
    m_store->AddItem(SentText(m_bob, L"text", 1));
    m_store->AddItem(alert);
    Store(*m_store, voice);
    // The third flag alone selects the call alert.
    EXPECT_EQ(m_store->FindLastOfKind(m_bob->GetKey(), false, false, true, false, false), alert);
    EXPECT_EQ(m_store->FindLastOfKind(m_bob->GetKey(), true, true, false, false, false), voice);
    // Differs from the lookup before it only in the first flag; without that flag the received
    // voice item is not found.
    EXPECT_EQ(m_store->FindLastOfKind(m_bob->GetKey(), false, true, false, false, false), nullptr);
    HistoryItemList emergency;
    m_store->FindByEmergencyId("em7", emergency);
    EXPECT_EQ(emergency, HistoryItemList{voice});
    EXPECT_TRUE(m_store->HasMessages(m_bob));
    EXPECT_FALSE(m_store->HasMessages(m_contacts.Make(L"dave")));
    // A null contact asks about the whole history.
    EXPECT_TRUE(m_store->HasMessages(nullptr));
}

TEST_F(StoreOperationsTest, DeletingARecentsEntryKeepsItsItems) {
    const auto texts = BobTexts(2);
    const std::string recentId = texts.front()->GetRecentId();
    m_store->DeleteRecent(recentId);
    EXPECT_EQ(RecentOf(recentId), nullptr);
    // Both rows remain but are detached, their RecentId set to NULL.
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries WHERE RecentId IS NULL"), (std::vector<std::string>{"I:2"}));
}

TEST_F(StoreOperationsTest, DeletingEverythingTakesThePayloadFilesAndKeepsTheAnsweredTimes) {
    const auto voice = ReceivedVoice(m_bob, 3000, 1);
    Store(*m_store, voice);
    // Confirms the file exists first, as its absence after DeleteAll would otherwise prove
    // nothing.
    ASSERT_TRUE(HasPayloadFile(voice->GetHistoryId()));
    // The codec header's record and one packet's.
    EXPECT_EQ(m_store->GetAudioPayload(voice).size, 12u + 24u);
    m_store->SetRecentAnswered(voice->GetRecentId(), TimeOf(2));
    EXPECT_TRUE(m_store->DeleteAll());
    EXPECT_FALSE(HasPayloadFile(voice->GetHistoryId()));
    EXPECT_FALSE(m_store->HasMessages(nullptr));
    EXPECT_EQ(m_store->FindItem(voice->GetHistoryId()), nullptr);
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Recents"), (std::vector<std::string>{"I:0"}));
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM AnsweredTimestamps"), (std::vector<std::string>{"I:1"}));
}

// A write that finds the file busy fails and leaves the shared statements clean for the next item; the voice the
// item handed over is stored all the same, since the item gives it only once.
TEST_F(StoreOperationsTest, AFailedWriteLeavesTheSharedStatementsCleanAndKeepsThePayload) {
    const auto voice = ReceivedVoice(m_bob, 2000, 1);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DatabaseFile().c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the store's own connection can't write
    // until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    m_store->AddItem(voice);
    EXPECT_FALSE(m_store->UpdateItem(voice, nullptr));
    // Each of the two failed calls is logged once, with its own message.
    EXPECT_EQ(m_client.Log().Count(L"SQLite can't add new history item"), 1u);
    EXPECT_EQ(m_client.Log().Count(L"SQLite can't update history item"), 1u);
    // The row could not be written, but the payload file must be there.
    EXPECT_TRUE(HasPayloadFile(voice->GetHistoryId()));
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);

    const auto text = SentText(m_carol, L"after", 2);
    m_store->AddItem(text);
    EXPECT_TRUE(m_store->UpdateItem(text, nullptr));
    // One row means the voice insert really failed. NULL in both columns shows that the codec and
    // duration of the failed voice item did not carry over into the text's row.
    EXPECT_EQ(FileRows("SELECT Codec, Duration FROM Entries"), (std::vector<Row>{{"NULL", "NULL"}}));
    // Adding the same item again succeeds now that the lock is gone, and its payload is still
    // complete.
    m_store->AddItem(voice);
    EXPECT_TRUE(m_store->UpdateItem(voice, nullptr));
    EXPECT_EQ(m_store->GetAudioPayload(voice).size, 12u + 24u);
}

TEST_F(StoreOperationsTest, RecentsHoldTheNewestItemOfEachConversation) {
    const auto texts = BobTexts(3);
    RecentsMap recents;
    m_store->GetRecents(recents);
    ASSERT_EQ(recents.size(), 2u);
    const auto& bob = recents.at(texts.front()->GetRecentId());
    EXPECT_EQ(bob->GetItem(), texts[2]);
    EXPECT_EQ(bob->GetKey(), texts.front()->GetRecentId());
    // Offering an older item leaves the entry's newest one in place.
    bob->Offer(texts[0]);
    EXPECT_EQ(bob->GetItem(), texts[2]);
}

// At each load the contact list learns of the unread received items: references for their contacts, and a mark
// for a contact outside the list.
TEST_F(StoreOperationsTest, LoadingTellsTheContactListAboutUnreadItems) {
    m_store->AddItem(ReceivedText(m_bob, L"one", 1));
    m_store->AddItem(ReceivedText(m_bob, L"two", 2));
    auto read = ReceivedText(m_bob, L"read", 3);
    // Set before storing, so the row is written as read and the expected count is 2, not 3.
    read->SetRead(true);
    m_store->AddItem(read);
    // The old store is closed before the new one opens. Assigning directly would build the second
    // while the first still had the file open.
    m_store.reset();
    m_store = OpenStore();
    const auto item = m_list->FindOrMakeItem(m_bob->GetKey(), L"bob", false);
    EXPECT_EQ(m_list->GetNewMessageCountOf(item), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<BUDDY_::CBuddy>(item)->HasNewMessage());
}

TEST_F(StoreOperationsTest, CallsBeforeLoadWorkOnAnEmptyHistoryInMemory) {
    // A separate store that is never loaded; adding, finding by id and searching must work on it
    // all the same.
    CHistoryItemsStorgeSqlite store(&m_client, L"alice", HistoryFolder(), [] {});
    const auto text = SentText(m_bob, L"early", 1);
    store.AddItem(text);
    EXPECT_EQ(store.FindItem(text->GetHistoryId()), text);
    HistoryItemList items;
    store.Search(L"", 0, items, 0);
    EXPECT_EQ(items, HistoryItemList{text});
}

}  // namespace

/*
 * Checks how a message that replays a history item is put together from that item. The client
 * answers with a list holding the channel "Night" and the contact "bob", in which the message
 * looks up its recipient. Received builds voice items from stored JSON and Replay wraps an item in
 * a message, whose recipient, codec, attached item and ids are then compared with the item's own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CLock.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CMessageFromHistory.h"
#include "history/CTextMessageHistoryItem.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/RecordingClient.h"

namespace {

using history_test::ParseJson;

class MessageFromHistoryTest : public ::testing::Test {
protected:
    MessageFromHistoryTest() {
        m_client.SetResult("GetBuddyList", m_list);
        // Puts the contact in the list, so that a replay of an item from "bob" finds this same
        // object.
        m_list->AddItem(m_bob);
    }

    // A received voice item from `from`, spoken by `author` (a channel item when not empty).
    std::shared_ptr<CHistoryItem> Received(const std::string& from, const std::string& author = "") {
        auto item = std::make_shared<CAudioInHistoryItem>(&m_itemLock);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. Both
        // names are pasted into the JSON as they are, so they must contain nothing that needs
        // escaping.
        EXPECT_TRUE(item->FromJson(ParseJson(R"({"in":1,"time":"0102030405060708","codec":"speex","dur":900,)"
                                             R"("from":")" +
                                             from + R"(","author":")" + author + "\"}")));
        return item;
    }

    std::shared_ptr<CMessageFromHistory> Replay(const std::shared_ptr<CHistoryItem>& item) {
        MESSAGING::Services services;
        // This is where the message's LocalId comes from, so the test can compare it with the
        // item's history id.
        services.itemIdText = [](const std::shared_ptr<CHistoryItem>& played) { return played->GetHistoryId(); };
        return std::make_shared<CMessageFromHistory>(&m_client, services, item);
    }

    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> m_night = m_list->AddChannel(L"Night", 1, "", "");
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    THREAD_MISC::CLock m_itemLock;
};

TEST_F(MessageFromHistoryTest, TheRecipientIsTheListsChannelOrContactAndTheItemIsAttached) {
    auto sent = std::make_shared<CAudioOutHistoryItem>(&m_itemLock, "amr", "");
    sent->AddRecipientContact(m_night);
    // The channel is found for a received item and for a sent one, and the author "alice" does not
    // become the recipient. The sent item's "amr" against "speex" shows that the codec follows the
    // item.
    const std::pair<std::shared_ptr<CHistoryItem>, std::shared_ptr<BUDDY_::CItem>> cases[] = {
        {Received("Night", "alice"), m_night},
        {sent, m_night},
        {Received("bob"), m_bob},
    };
    for (const auto& [item, peer] : cases) {
        SCOPED_TRACE(testing::Message() << item->GetContactName() << " " << item->GetCodec());
        const auto message = Replay(item);
        EXPECT_EQ(message->GetRecipient(), peer);
        EXPECT_EQ(message->GetRecipientCount(), 1u);
        EXPECT_EQ(message->GetCodecName(), item->GetCodec());
        bool handedOver = false;
        EXPECT_EQ(message->GetHistoryItem(&handedOver), item);
        EXPECT_TRUE(handedOver);
        EXPECT_EQ(message->GetPlayedItem(), item);
        EXPECT_EQ(message->LocalId(), item->GetHistoryId());
        EXPECT_FALSE(message->IsLive());
    }
}

// Only a voice item is the message's history item.
TEST_F(MessageFromHistoryTest, AnItemWithoutVoiceIsNotAttached) {
    // The text item still leads to its contact and stays the played item, but it is not handed out
    // as history item and leaves the codec name empty.
    const auto text = std::make_shared<CTextMessageHistoryItem>(*m_bob, L"hello");
    const auto message = Replay(text);
    EXPECT_EQ(message->GetRecipient(), m_bob);
    EXPECT_EQ(message->GetHistoryItem(), nullptr);
    EXPECT_EQ(message->GetPlayedItem(), text);
    EXPECT_EQ(message->GetCodecName(), "");
}

// A peer the list does not know still gets a contact of its name, made outside the list.
TEST_F(MessageFromHistoryTest, AnUnknownPeerGetsAContactOutsideTheList) {
    // "Day" with an author is a channel item, yet the peer made for it is a plain contact too.
    for (const auto& [from, author] : {std::pair{"carol", ""}, std::pair{"Day", "alice"}}) {
        const auto message = Replay(Received(from, author));
        const auto peer = message->GetRecipient();
        ASSERT_NE(peer, nullptr) << from;
        EXPECT_EQ(peer->GetName(), Utf8ToWide(from));
        EXPECT_FALSE(peer->IsMultiUser());
        // Looked up by key and by name, to show that the replay has left the list unchanged.
        EXPECT_EQ(m_list->FindByKey(peer->GetKey()), nullptr);
        EXPECT_FALSE(m_list->ContainsBuddy(Utf8ToWide(from)));
    }
}

// Every replay draws its message id from the random id texts: a number from 1 to 32766.
TEST_F(MessageFromHistoryTest, TheMessageIdIsARandomNumberText) {
    const auto item = Received("bob");
    // The ids are random, so a single draw could miss a bad one. Each round builds a new message
    // from the same item.
    for (int n = 0; n < 20; ++n) {
        const std::string id = Replay(item)->GetMessageId();
        // Both checks end the test on failure because std::stoi throws on text without a number.
        // Allowing digits alone also rules out a sign.
        ASSERT_FALSE(id.empty());
        ASSERT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
        EXPECT_GE(std::stoi(id), 1);
        EXPECT_LE(std::stoi(id), 32766);
    }
}

}  // namespace

/*
 * Builds recents entries around real incoming and outgoing voice items and asks RecentMenuAuthor
 * for the name the menu should offer. Received entries must give a name and the sent one an empty
 * string.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CRecentItem.h"
#include "history/IncomingVoiceMessage.h"
#include "ui/contacts/tabs/RecentMenu.h"

namespace {

class RecentMenuTest : public ::testing::Test {
protected:
    std::shared_ptr<CRecentItem> Received(const std::shared_ptr<BUDDY_::CItem>& sender, const std::wstring& author) {
        IncomingVoiceDetails details{};
        details.codecName = "opus";
        details.sender = sender;
        details.author = author;
        return std::make_shared<CRecentItem>(std::make_shared<CAudioInHistoryItem>(&m_itemLock, details));
    }

    // The history items are given this lock's address, so it has to outlive them; items made in a
    // test body are gone before the fixture is destroyed.
    THREAD_MISC::CLock m_itemLock;
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
    std::shared_ptr<BUDDY_::CChannel> m_radio = std::make_shared<BUDDY_::CChannel>(L"radio", 0, m_lock);
};

TEST_F(RecentMenuTest, TheMenuOffersTheAuthorOfAnIncomingVoiceMessageOnly) {
    EXPECT_EQ(contactsui::RecentMenuAuthor(*Received(m_radio, L"ann")), L"ann") << "a channel's speaker";
    // With an empty author the sender's own name is the answer, whereas above the author "ann"
    // wins over the sending channel "radio".
    EXPECT_EQ(contactsui::RecentMenuAuthor(*Received(m_bob, L"")), L"bob") << "a contact's message";

    auto sent = std::make_shared<CAudioOutHistoryItem>(&m_itemLock, "opus", "");
    sent->AddRecipientContact(m_bob);
    EXPECT_EQ(contactsui::RecentMenuAuthor(CRecentItem(sent)), L"") << "an outgoing message";
}

}  // namespace

/*
 * Checks what a recents row works out from its history entry: partner, participants, activity
 * flags, and whether the replay and play buttons show. Entries are sent voice messages, and their
 * recipients are looked up in a contact list that the facts reach through the recording client.
 * Tests change the contacts or the client's results and ask the same facts object again, so its
 * answers have to follow the present state and not an earlier one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CLock.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/CRecentItem.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "ui/contacts/rows/RecentRowFacts.h"

namespace test {
namespace {

using contactsui::RecentRowFacts;
using Item = RecentRowFacts::Item;

// Entries of voice messages sent to contacts of a real contact list; the history is not there.
class RecentRowFactsTest : public ::testing::Test {
protected:
    RecentRowFactsTest() {
        // Set before any test runs, since the lookup gets its list from the client; one test later
        // swaps in null to see the partner vanish.
        m_client.SetResult<&CClient::GetBuddyList>(m_list);
        m_client.SetResult<&CClient::GetSettings>(m_settings);
    }

    Item Listed(const wchar_t* name) { return m_list->FindOrMakeItem(BUDDY_::CItem::MakeBuddyKey(name), name, false); }
    // An entry of a message sent to `recipients`, which may be outside the list.
    std::shared_ptr<CRecentItem> SentTo(const std::vector<Item>& recipients) {
        auto message = std::make_shared<CAudioOutHistoryItem>(&m_itemLock, "opus", "");
        for (const Item& recipient : recipients) {
            message->AddRecipientContact(recipient);
        }
        return std::make_shared<CRecentItem>(message);
    }

    THREAD_MISC::CLock m_itemLock;
    // Declared ahead of the list and the facts, which are built from it; members are constructed
    // in this order and destroyed in reverse.
    RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    RecentRowFacts m_facts{m_client};
};

TEST_F(RecentRowFactsTest, ThePartnerIsTheContactOrTheFirstParticipantFoundOfAConversation) {
    const Item bob = Listed(L"bob");
    const Item carol = Listed(L"carol");
    // The expectations below rely on NewBuddy making a contact that the list does not find
    // afterwards.
    const Item stranger = m_list->NewBuddy(L"stranger");
    EXPECT_EQ(m_facts.FindPartner(*SentTo({bob})), bob);
    EXPECT_EQ(m_facts.FindPartner(*SentTo({stranger})), nullptr);
    // The stranger stands first, so the partner can be found only by passing over recipients that
    // are not in the list.
    const auto conversation = SentTo({stranger, carol, bob});
    const std::vector<Item> found = m_facts.GetParticipants(*conversation);
    EXPECT_EQ(found.size(), 2u) << "the stranger is not in the list";
    // Compared with the first participant returned rather than with carol, so the test does not
    // fix the order of the participants.
    EXPECT_EQ(m_facts.FindPartner(*conversation), found.front());
    m_client.SetResult<&CClient::GetBuddyList>(nullptr);
    EXPECT_EQ(m_facts.FindPartner(*conversation), nullptr) << "no list, no partner";
}

TEST_F(RecentRowFactsTest, AConversationOfMoreThanAHundredLooksUpTheFirstHundred) {
    std::vector<Item> recipients;
    // One recipient more than the cap. The names run from user1000 to user1100 and are all
    // distinct and listed, so only the cap can make the count smaller.
    for (int index = 0; index < 101; ++index) {
        recipients.push_back(Listed((L"user" + std::to_wstring(1000 + index)).c_str()));
    }
    EXPECT_EQ(m_facts.GetParticipants(*SentTo(recipients)).size(), RecentRowFacts::kMaxParticipants);
}

// One combination of contact states with the flags expected of the row. The states are set on the
// two contacts, while `conversation` and `playing` shape the entry and the key passed in.
struct ActivityCase {
    const char* name;
    // Whether bob and carol are recipients (with their connect pending) and bob has incoming activity.
    bool bobRecipient;
    bool carolRecipient;
    bool pending;
    bool bobIncoming;
    // True for an entry sent to bob and carol, false for one sent to bob alone.
    bool conversation;
    // True passes the entry's own key as the one being played; otherwise a key is passed that does
    // not match it.
    bool playing;
    contactsui::RowActivity expected;
};

// Flags are combined with "and" over the participants. In "only bob of the two is addressed" bob
// is both a recipient and speaking, but carol is neither, so all three flags are false. Playing is
// not combined this way: it sets incoming for the whole conversation with neither contact active.
TEST_F(RecentRowFactsTest, AConversationHasAFlagOnlyWhenEveryParticipantFoundHasItAndPlayingMarksIncoming) {
    const Item bob = Listed(L"bob");
    const Item carol = Listed(L"carol");
    const std::vector<ActivityCase> cases{
        {"nothing", false, false, false, false, false, false, {false, false, false}},
        {"bob's talk set up", true, false, true, false, false, false, {false, true, false}},
        {"bob's talk connected", true, false, false, false, false, false, {false, false, true}},
        {"bob speaks", false, false, false, true, false, false, {true, false, false}},
        {"bob's message plays from the tab", false, false, false, false, false, true, {true, false, false}},
        {"only bob of the two is addressed", true, false, false, true, true, false, {false, false, false}},
        {"both are addressed", true, true, false, false, true, false, {false, false, true}},
        {"the conversation's message plays", false, false, false, false, true, true, {true, false, false}},
    };
    for (const ActivityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every state is written on each pass because both contacts are shared by all the cases; a
        // flag left from the case before would spoil the next one.
        bob->SetOutgoingRecipient(c.bobRecipient);
        carol->SetOutgoingRecipient(c.carolRecipient);
        // Pending is set only along with being a recipient. It decides between the two outgoing
        // flags: set up while pending, connected once it is cleared.
        bob->SetConnectPending(c.bobRecipient && c.pending);
        carol->SetConnectPending(c.carolRecipient && c.pending);
        bob->SetIncomingActivity(c.bobIncoming);
        const auto entry = c.conversation ? SentTo({bob, carol}) : SentTo({bob});
        const auto activity = m_facts.GetRowActivity(*entry, c.playing ? entry->GetKey() : "another");
        EXPECT_EQ(activity.incoming, c.expected.incoming);
        EXPECT_EQ(activity.outgoingSetUp, c.expected.outgoingSetUp);
        EXPECT_EQ(activity.outgoingConnected, c.expected.outgoingConnected);
    }
}

TEST_F(RecentRowFactsTest, TheHistoryButtonOfAFoundPartnerNeedsTheHistoryAndOfOthersOnlyTheRowsState) {
    const Item bob = Listed(L"bob");
    const Item stranger = m_list->NewBuddy(L"stranger");
    const auto entry = SentTo({bob});
    // For a single found contact both booleans must be true; the next two lines turn off one at a
    // time.
    EXPECT_TRUE(m_facts.IsReplayShown(*entry, bob, true, true));
    EXPECT_FALSE(m_facts.IsReplayShown(*entry, bob, true, false));
    EXPECT_FALSE(m_facts.IsReplayShown(*entry, bob, false, true));
    EXPECT_TRUE(m_facts.IsReplayShown(*SentTo({stranger}), nullptr, true, false)) << "the history search";
    // Bob is found here too, but the entry has two recipients, so the last argument no longer
    // hides the button as it does for bob alone.
    EXPECT_TRUE(m_facts.IsReplayShown(*SentTo({bob, stranger}), bob, true, false));
}

TEST_F(RecentRowFactsTest, WithoutAHistoryOrInModeZeroNothingIsUnansweredAndNoButtonShows) {
    const auto entry = SentTo({Listed(L"bob")});
    // No history is set as a result on the client, so the answer has to be negative in each mode.
    // Even the entry's own key, which would mark it as playing, brings up no button.
    for (const int mode : {0, 1, 2}) {
        m_settings->SetUnansweredCallsMode(mode);
        EXPECT_FALSE(m_facts.IsUnanswered(*entry));
        EXPECT_EQ(m_facts.GetPlayState(*entry, true, entry->GetKey()), RecentRowFacts::kNoButton);
    }
}

}  // namespace
}  // namespace test

/*
 * Checks contacts, channels and ad hoc conversations on their own, without a contact list behind
 * them. Each test sets a few properties, moves a virtual clock where time matters, and reads the
 * answers the item derives from them: names, images, ranks, permissions and timeouts. Since the
 * clock moves only when a test advances it, limits are tried to the exact millisecond.
 */
#include <gtest/gtest.h>

#include <memory>

#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CMetaContact.h"
#include "platform/kernel/VirtualClock.h"

namespace {

using namespace BUDDY_;

class Buddy : public ::testing::Test {
protected:
    std::shared_ptr<CBuddy> Make(const std::wstring& name) { return std::make_shared<CBuddy>(name, m_lock); }

    // Presence, message and inaccessible times are measured on this clock; with real time the
    // boundaries below could not be hit exactly.
    plat::ScopedVirtualClock m_clock;
    // Items take a shared lock when they are made. No list is there to supply it, so the fixture
    // does, and the items of one test share it.
    ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

TEST_F(Buddy, EchoAndVoicesAreEchoContactsInAnyCase) {
    EXPECT_TRUE(Make(L"echo")->IsEchoContact());
    EXPECT_TRUE(Make(L"EcHo")->IsEchoContact());
    EXPECT_TRUE(Make(L"Voices")->IsEchoContact());
    // The whole name has to match; beginning with "echo" is not enough.
    EXPECT_FALSE(Make(L"echoes")->IsEchoContact());
}

TEST_F(Buddy, DisplayNamePrefersTheProfileNameThenTheFullNameAndAppendsTheJobTitle) {
    const auto buddy = Make(L"jdoe");
    EXPECT_EQ(buddy->GetDisplayName(), L"jdoe");
    buddy->SetJobTitle(L"Dispatcher");
    EXPECT_EQ(buddy->GetDisplayName(), L"jdoe (Dispatcher)");
    buddy->SetFullName(L"John Doe");
    EXPECT_EQ(buddy->GetDisplayName(), L"John Doe (Dispatcher)");
    EXPECT_TRUE(buddy->SetProfileFullName(L"Johnny"));
    EXPECT_EQ(buddy->GetDisplayName(), L"Johnny (Dispatcher)");
    buddy->SetJobTitle(L"");
    EXPECT_EQ(buddy->GetDisplayName(), L"Johnny");
    // The sort key follows the displayed name, not the item's own, and ignores case: "jdoe" shown
    // as "Johnny" sorts like a contact named "johnny".
    EXPECT_EQ(buddy->GetSortKey(), Make(L"johnny")->GetSortKey());
}

TEST_F(Buddy, TheProfileNameRefusesTheItemsOwnNameWhileNoneIsStored) {
    const auto buddy = Make(L"jdoe");
    EXPECT_FALSE(buddy->SetProfileFullName(L"jdoe"));
    EXPECT_EQ(buddy->GetProfileFullName(), L"");
    EXPECT_TRUE(buddy->SetProfileFullName(L"John"));
    EXPECT_FALSE(buddy->SetProfileFullName(L"John"));
    // The own name is accepted here because it replaces the stored "John"; the same call was
    // refused above while nothing was stored.
    EXPECT_TRUE(buddy->SetProfileFullName(L"jdoe"));
    EXPECT_EQ(buddy->GetProfileFullName(), L"jdoe");
}

TEST_F(Buddy, AvailabilityRunsOutExactly60000MsAfterTheLastSignOfLife) {
    const auto buddy = Make(L"ann");
    EXPECT_FALSE(buddy->IsAvailable());
    buddy->SetPresenceFlag(true);
    EXPECT_TRUE(buddy->IsAvailable());  // not stamped yet
    buddy->TouchPresence();
    m_clock->Advance(59999);
    EXPECT_TRUE(buddy->IsAvailable());
    // The limit itself is already too late: at 59999 ms the contact is available, at 60000 ms it
    // is not.
    m_clock->Advance(1);
    EXPECT_FALSE(buddy->IsAvailable());
}

TEST_F(Buddy, PresenceTimeoutClearsTheFlagFrom60000MsOn) {
    const auto buddy = Make(L"ann");
    bool changed = false;
    buddy->SetPresenceFlag(true);
    buddy->CheckPresenceTimeout(changed);
    // Without a stamp there is no age to measure, so the check leaves the flag alone until
    // TouchPresence has been called.
    EXPECT_FALSE(changed);  // never stamped
    buddy->TouchPresence();
    m_clock->Advance(59999);
    buddy->CheckPresenceTimeout(changed);
    EXPECT_FALSE(changed);
    m_clock->Advance(1);
    buddy->CheckPresenceTimeout(changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(buddy->IsAvailable());
    buddy->TouchPresence();  // without the flag the stamp is cleared
    EXPECT_FALSE(buddy->IsAvailable());
}

TEST_F(Buddy, ARepeatedMessageIdCountsAsNewOnlyAfterTheKindsWindow) {
    struct Case {
        std::shared_ptr<CBuddy> item;
        std::uint64_t windowMs;
    };
    // Both cases run on one clock, but each item stamps its message when its turn comes, so the
    // time spent on the contact does not age the channel's message.
    const Case cases[] = {{Make(L"ann"), 60000}, {std::make_shared<CChannel>(L"ops", 1, m_lock), 5000}};
    for (const Case& c : cases) {
        c.item->SetLastIncomingMessage("Msg-1");
        EXPECT_TRUE(c.item->IsNewIncomingMessage("msg-2"));
        EXPECT_FALSE(c.item->IsNewIncomingMessage("MSG-1"));
        m_clock->Advance(c.windowMs);
        // The last millisecond of the window still belongs to it: for the contact, the identifier
        // is a repeat at 60000 ms and new at 60001 ms. Presence differs, as it ends at 60000 ms.
        // Identifiers are compared without regard to case.
        EXPECT_FALSE(c.item->IsNewIncomingMessage("msg-1"));
        m_clock->Advance(1);
        EXPECT_TRUE(c.item->IsNewIncomingMessage("msg-1"));
    }
}

TEST_F(Buddy, OfflineAndStandbyStatusForgetTheLastMessage) {
    const auto buddy = Make(L"ann");
    buddy->SetStatusInfo({L"", 2});
    buddy->SetLastIncomingMessage("m1");
    buddy->SetStatusInfo({L"at lunch", 4});
    // Code 4 keeps the remembered identifier; code 1 below drops it, and the same message then
    // counts as new at once, with no time passed.
    EXPECT_FALSE(buddy->IsNewIncomingMessage("m1"));
    buddy->SetStatusInfo({L"", 1});
    EXPECT_TRUE(buddy->IsNewIncomingMessage("m1"));
    EXPECT_EQ(buddy->GetStatusInfo().code, 1);
}

TEST_F(Buddy, AnUnreachableContactGoesOfflineMoreThan60000MsAfterItWasFirstMarked) {
    const auto buddy = Make(L"ann");
    buddy->SetStatusInfo({L"here", 2});
    buddy->SetInaccessible();
    m_clock->Advance(60000);
    // A repeated call must not restart the time. If it did, the third call would see only 1 ms
    // instead of 60001 ms and leave the status at 2.
    buddy->SetInaccessible();
    EXPECT_EQ(buddy->GetStatusCode(), 2);
    m_clock->Advance(1);
    buddy->SetInaccessible();
    EXPECT_EQ(buddy->GetStatusCode(), 0);
    EXPECT_EQ(buddy->GetStatusInfo().text, L"");

    buddy->SetStatusInfo({L"", 2});
    buddy->SetInaccessible();
    buddy->SetStatusInfo({L"", 3});  // any status clears the mark
    m_clock->Advance(60001);
    // The status change removed the earlier mark, so this call only sets a new one and code 3
    // stays, although 60001 ms have passed.
    buddy->SetInaccessible();
    EXPECT_EQ(buddy->GetStatusCode(), 3);
}

TEST_F(Buddy, StatusImagesRanksAndCountsFollowTheStatusCode) {
    // The two images differ only for codes 0 (1 and 0) and 7 (17 and 0). Code 7 also shares rank 3
    // with codes 2 to 5 but, unlike them, does not count as online.
    struct Case {
        int code;
        int image;
        int listImage;
        int rank;
        int online;
    };
    const Case cases[] = {{0, 1, 0, 5, 0}, {1, 16, 16, 4, 1}, {2, 0, 0, 3, 1}, {3, 2, 2, 3, 1},
                          {4, 3, 3, 3, 1}, {5, 4, 4, 3, 1},   {6, 1, 1, 5, 0}, {7, 17, 0, 3, 0}};
    const auto buddy = Make(L"ann");
    for (const Case& c : cases) {
        buddy->SetStatusInfo({L"", c.code});
        EXPECT_EQ(buddy->GetStatus(), c.image) << c.code;
        EXPECT_EQ(buddy->GetImageIndex(), c.listImage) << c.code;
        EXPECT_EQ(buddy->GetSortRank(), c.rank) << c.code;
        EXPECT_EQ(buddy->GetOnlineCount(), c.online) << c.code;
    }
    // The item still has code 7 from the last row, whose images were 17 and 0. The gateway flag
    // replaces both with image 7, but gives way again once the code is 0.
    buddy->SetRadioGateway(true);
    EXPECT_EQ(buddy->GetStatus(), 7);
    EXPECT_EQ(buddy->GetImageIndex(), 7);
    buddy->SetStatusInfo({L"", 0});
    EXPECT_EQ(buddy->GetStatus(), 1);
}

TEST_F(Buddy, CanReceiveNeedsTheListAPresenceAndTheKindsPermission) {
    const auto buddy = Make(L"ann");
    buddy->SetStatusInfo({L"", 2});
    EXPECT_FALSE(buddy->CanReceive(1));  // not in the list
    buddy->SetInList(true);
    EXPECT_TRUE(buddy->CanReceive(1));
    EXPECT_TRUE(buddy->CanReceive(kMessageKindCallAlert));
    // Kind 1 and call alerts pass with neither permission nor feature; images wait for the image
    // permission and texts for feature bit 0x200.
    EXPECT_FALSE(buddy->CanReceive(kMessageKindImage));
    buddy->SetImagePermission(2);
    EXPECT_TRUE(buddy->CanReceive(kMessageKindImage));
    EXPECT_FALSE(buddy->CanReceive(kMessageKindText));
    buddy->SetFeatures(0x200);
    EXPECT_TRUE(buddy->CanReceive(kMessageKindText));
    // A disabled bit outweighs the same bit among the features, which is still set here.
    buddy->SetDisabledFeatures(0x200);
    EXPECT_FALSE(buddy->CanReceive(kMessageKindText));
    buddy->SetStatusInfo({L"", 0});
    EXPECT_FALSE(buddy->CanReceive(1));
}

TEST_F(Buddy, FeatureTestsAnswerTrueForItemsThatAreNotOnline) {
    const auto buddy = Make(L"ann");
    buddy->SetFeatureMask(0x4);
    for (const int code : {0, 6, 7}) {
        buddy->SetStatusInfo({L"", code});
        // The mask 0x4 shares no bit with 0x1, so true can only come from the status; codes 0, 6
        // and 7 are those that count as not online.
        EXPECT_TRUE(buddy->SupportsFeature(0x1)) << code;
    }
    buddy->SetStatusInfo({L"", 2});
    EXPECT_FALSE(buddy->SupportsFeature(0x1));
    // One shared bit is enough: 0x5 and the mask 0x4 have 0x4 in common, while 0x1 has nothing in
    // common with it.
    EXPECT_TRUE(buddy->SupportsFeature(0x5));
    buddy->SetFeatures(0x5);
    EXPECT_TRUE(buddy->HasFeature1());
    EXPECT_FALSE(buddy->HasFeature2());
    EXPECT_TRUE(buddy->HasFeature4());
}

TEST_F(Buddy, StandbyLimitsMessagesTo60Seconds) {
    const auto buddy = Make(L"ann");
    buddy->SetStatusInfo({L"", 1});
    EXPECT_EQ(buddy->GetMaxMessageDuration(), 60000u);
    buddy->SetStatusInfo({L"", 2});
    EXPECT_EQ(buddy->GetMaxMessageDuration(), 0u);
    // No device has been set yet, which gives -1 instead of an image.
    EXPECT_EQ(buddy->GetDeviceImage(), -1);
    buddy->SetDevice(2);
    EXPECT_EQ(buddy->GetDeviceImage(), 10);
}

TEST_F(Buddy, SearchMatchesTheDisplayNameOrTheNameFoldedWithPatterns) {
    const auto buddy = Make(L"jdoe");
    buddy->SetFullName(L"John Doe");
    EXPECT_TRUE(buddy->MatchesSearchText(L""));
    EXPECT_TRUE(buddy->MatchesSearchText(L"john"));
    EXPECT_TRUE(buddy->MatchesSearchText(L"jdo"));
    EXPECT_TRUE(buddy->MatchesSearchText(L"j*e"));
    // The item folds its names but not the text, so a caller must pass the text already in lower
    // case.
    EXPECT_FALSE(buddy->MatchesSearchText(L"John"));  // the search text is taken as given
    EXPECT_FALSE(buddy->MatchesSearchText(L"smith"));
    // The name "x" does not contain the text, yet the item matches: the filtering seen above is
    // not applied to a plain CMetaContact.
    EXPECT_TRUE(std::make_shared<CMetaContact>(L"x", 1, m_lock)->MatchesSearchText(L"smith"));
}

TEST_F(Buddy, ProfileStampTellsWhetherTheProfileIsStale) {
    const auto buddy = Make(L"ann");
    // An item without a profile already counts as older than 1. After that the comparison is
    // strict: a stamp of 100 is not older than 100, but is older than 101.
    EXPECT_TRUE(buddy->IsProfileOlderThan(1));
    buddy->SetProfile(100, L"thumb-key");
    EXPECT_FALSE(buddy->IsProfileOlderThan(100));
    EXPECT_TRUE(buddy->IsProfileOlderThan(101));
    EXPECT_TRUE(buddy->ProfileTimestampEquals(100));
    EXPECT_EQ(buddy->GetPictureThumbnailKey(), L"thumb-key");
}

TEST_F(Buddy, ActivityFlagsClearConnectPendingWithTheRecipientFlag) {
    const auto buddy = Make(L"ann");
    buddy->SetOutgoingRecipient(true);
    buddy->SetConnectPending(true);
    buddy->SetIncomingActivity(true);
    // Clearing the recipient flag takes the pending connect with it; incoming activity is kept
    // apart and survives.
    buddy->SetOutgoingRecipient(false);
    EXPECT_FALSE(buddy->IsConnectPending());
    EXPECT_TRUE(buddy->HasIncomingActivity());
}

TEST_F(Buddy, UnreadIdsAreASet) {
    const auto buddy = Make(L"ann");
    EXPECT_TRUE(buddy->AddUnreadId("a"));
    EXPECT_FALSE(buddy->AddUnreadId("a"));
    // The result counts only what was new: "a" is already held and the second "b" repeats, so four
    // identifiers give 2 and the count goes from 1 to 3.
    EXPECT_EQ(buddy->AddUnreadIds({"a", "b", "c", "b"}), 2);
    EXPECT_EQ(buddy->GetNewMessageCount(), 3);
    EXPECT_TRUE(buddy->RemoveUnreadId("b"));
    EXPECT_FALSE(buddy->RemoveUnreadId("b"));
    buddy->ClearUnreadIds();
    EXPECT_EQ(buddy->GetNewMessageCount(), 0);
}

TEST_F(Buddy, MutingADetachedItemWithoutTheListChangesOnlyTheItem) {
    const auto buddy = Make(L"ann");
    EXPECT_TRUE(buddy->SetMuted(false, true));  // unchanged
    // False does not mean that nothing happened: the item is muted and marked modified, and only
    // the list's part is missing. With false as the second argument the list is left out, and the
    // same detached item returns true.
    EXPECT_FALSE(buddy->SetMuted(true, true));  // no list to follow
    EXPECT_TRUE(buddy->IsMuted());
    EXPECT_TRUE(buddy->IsModified());
    buddy->ClearModified();
    EXPECT_TRUE(buddy->SetMuted(false, false));
    EXPECT_FALSE(buddy->IsMuted());
}

TEST_F(Buddy, AdHocConversationsShowTheirConversationNameElseTheDefaultName) {
    const auto conversation = std::make_shared<CAdHoc>(L"C##0123456789abcdef0123456789abcdef", m_lock);
    conversation->SetDefaultName(L"ann, bob + 1");
    EXPECT_EQ(conversation->GetDisplayName(), L"ann, bob + 1");
    // The conversation's own name is refused as a profile name, so it cannot push the default name
    // out of the display.
    EXPECT_FALSE(conversation->SetProfileFullName(L"C##0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(conversation->GetDisplayName(), L"ann, bob + 1");
    EXPECT_TRUE(conversation->SetProfileFullName(L"Night shift"));
    EXPECT_EQ(conversation->GetDisplayName(), L"Night shift");
    EXPECT_TRUE(conversation->MatchesSearchText(L"night"));
    // Only the shown name is searched here, whereas a contact with a full name is also found by
    // its own name.
    EXPECT_FALSE(conversation->MatchesSearchText(L"c##"));
    EXPECT_FALSE(conversation->IsNotAdHoc());
    EXPECT_EQ(conversation->GetSortRank(), 0);
    EXPECT_EQ(conversation->GetStatus(), 9);
    EXPECT_FALSE(conversation->CanReceive(kMessageKindText));
    conversation->SetStatusInfo({L"", 2});
    EXPECT_EQ(conversation->GetStatus(), 7);
    // Code 2 alone is enough: unlike a contact, the conversation needs neither the in-list flag
    // nor an image permission.
    EXPECT_TRUE(conversation->CanReceive(kMessageKindImage));
}

}  // namespace

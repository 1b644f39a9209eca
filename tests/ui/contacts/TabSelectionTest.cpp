/*
 * Tests, with no window open, the functions that decide whom a push-to-talk press in a contacts
 * tab reaches: how many recipients count, whether that number may talk, which items become targets
 * and which keys go to voice activation. The fixture builds real contacts, channels and groups on
 * one model lock, and tables of cases run them through those functions. Where a function fills
 * output arguments, the test hands it stale values first, so that a case passes only if they are
 * replaced. The last test covers how collected items are matched again by kind and name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "ui/contacts/tabs/TabSelection.h"

namespace {

using contactsui::Item;
using contactsui::Items;

class TabSelection : public ::testing::Test {
protected:
    // A contact online (status 2) or offline (0), present or not.
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name, bool online = true, bool available = true) {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_lock);
        contact->SetInList(true);
        contact->SetStatusInfo(CStatusRecord{L"", online ? 2 : 0});
        contact->SetPresenceFlag(available);
        return contact;
    }
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name, int status, bool listenOnly = false) {
        auto channel = std::make_shared<BUDDY_::CChannel>(name, 0, m_lock);
        channel->SetStatusInfo(CStatusRecord{L"", status});
        // The user count follows the status: 0 leaves the channel empty and any other status gives
        // it three users. An offline channel and one without users are therefore the same state in
        // these tests.
        channel->SetUsersOnline(status == 0 ? 0 : 3);
        if (listenOnly) {
            // Only the second flag is raised. With it, the talk count below must fall to 0
            // although the channel has status 2 and three users.
            channel->SetSettingsFlags(false, true, false, false);
        }
        return channel;
    }
    std::shared_ptr<BUDDY_::CGroup> Group(const std::wstring& name, const Items& members) {
        auto group = std::make_shared<BUDDY_::CGroup>(name, m_lock);
        for (const auto& member : members) {
            group->AddMember(member);
        }
        return group;
    }
    Items Contacts(int count) {
        Items items;
        for (int i = 0; i < count; ++i) {
            // The index keeps the names distinct, user0, user1 and so on, and a count of 0 gives
            // an empty selection.
            items.push_back(Contact(L"user" + std::to_wstring(i)));
        }
        return items;
    }

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

TEST_F(TabSelection, PushToTalkIsAllowedForOneToAThousandRecipientsAndAShownChannelCountsOnlyOnlineAndNotListenOnly) {
    // A null `shown` means that the selection is counted. A shown channel replaces it: five
    // selected contacts beside an online channel count as 1, and beside an offline one as 0. The
    // upper limit is inclusive, and 1001 is still reported as the count though talking is refused.
    const struct {
        const char* what;
        Items selected;
        Item shown;
        bool signingOut;
        int count;
        bool allowed;
    } kCases[] = {
        {"nothing selected", {}, nullptr, false, 0, false},
        {"one contact", Contacts(1), nullptr, false, 1, true},
        {"a thousand contacts", Contacts(1000), nullptr, false, 1000, true},
        {"a thousand and one", Contacts(1001), nullptr, false, 1001, false},
        {"an offline contact", {Contact(L"off", false)}, nullptr, false, 0, false},
        {"signing out", Contacts(3), nullptr, true, 0, false},
        {"a shown channel online", Contacts(5), Channel(L"news", 2), false, 1, true},
        {"a shown channel offline", Contacts(5), Channel(L"news", 0), false, 0, false},
        {"a shown channel listen-only", {}, Channel(L"news", 2, true), false, 0, false},
    };
    for (const auto& test : kCases) {
        const int count = contactsui::CountTalkRecipients(test.selected, test.shown, test.signingOut, false);
        EXPECT_EQ(count, test.count) << test.what;
        // The permission depends on the count alone, so signing out blocks talking by way of the
        // count: three contacts give 0, and 0 is not allowed.
        EXPECT_EQ(contactsui::IsTalkAllowed(count), test.allowed) << test.what;
    }
}

TEST_F(TabSelection, TheVoiceActivationRecipientsAreTheSelectedKeysEachWithASemicolonInRowOrder) {
    const auto bob = Contact(L"bob");
    const auto carol = Contact(L"carol");
    // The last key has its semicolon too, so two contacts give two separators. The expected text
    // is built from GetKey, which keeps the test independent of how a key looks.
    EXPECT_EQ(contactsui::VoxContactKeys({bob, carol}), bob->GetKey() + ";" + carol->GetKey() + ";");
    EXPECT_EQ(contactsui::VoxContactKeys({}), "");
}

TEST_F(TabSelection, TalkTargetsAreTheShownChannelOrTheQualifyingSelection) {
    const auto bob = Contact(L"bob");
    // Online but not present, so this contact drops out only when available contacts alone are
    // asked for and the user is no manager.
    const auto away = Contact(L"away", true, false);
    const auto online = Channel(L"news", 2);
    const auto empty = Channel(L"empty", 0);
    const auto team = Group(L"team", {bob});
    // Both groups hold the same contact. The cases expect the groups themselves as targets, not
    // their members.
    const auto crew = Group(L"crew", {bob});
    const struct {
        const char* what;
        Items selected;
        Item shown;
        bool onlyAvailable;
        bool manager;
        std::set<Item> targets;
        // Expected only when one group is the sole target left after filtering: team with the
        // unavailable contact leaves team alone and names it, while team with bob leaves two
        // targets and names none.
        Item soleGroup;
    } kCases[] = {
        {"a shown channel online", {bob}, online, true, false, {online}, nullptr},
        {"a shown channel without users", {bob}, empty, true, false, {}, nullptr},
        {"contacts", {bob, away}, nullptr, false, false, {bob, away}, nullptr},
        {"only available contacts", {bob, away}, nullptr, true, false, {bob}, nullptr},
        {"only available, a manager", {bob, away}, nullptr, true, true, {bob, away}, nullptr},
        {"one group", {team}, nullptr, true, false, {team}, team},
        {"one group and an unavailable contact", {team, away}, nullptr, true, false, {team}, team},
        {"one group and a contact", {team, bob}, nullptr, true, false, {team, bob}, nullptr},
        {"two groups", {team, crew}, nullptr, true, false, {team, crew}, nullptr},
        {"nothing", {}, nullptr, true, false, {}, nullptr},
    };
    for (const auto& test : kCases) {
        // Both outputs start with leftovers, bob and crew. The case with nothing selected expects
        // an empty set and null, so a function that only added to them would fail.
        std::set<Item> targets{bob};
        Item soleGroup = crew;
        contactsui::CollectTalkTargets(test.selected, test.shown, test.onlyAvailable, test.manager, targets, soleGroup);
        EXPECT_EQ(targets, test.targets) << test.what;
        EXPECT_EQ(soleGroup, test.soleGroup) << test.what;
    }
}

TEST_F(TabSelection, RecentsTalkTargetsAreQualifyingContactsAndChannelsOfTheList) {
    const auto bob = Contact(L"bob");
    const auto away = Contact(L"away", true, false);
    const auto listed = Channel(L"news", 2);
    const auto unlisted = Channel(L"other", 2);
    // The helper does not touch the list flag of a channel, so the other one keeps the value it
    // was built with, and this one alone is taken out of the list.
    unlisted->SetInList(false);
    const struct {
        const char* what;
        Items selected;
        bool onlyAvailable;
        bool manager;
        std::set<Item> targets;
    } kCases[] = {
        {"contacts", {bob, away}, false, false, {bob, away}},
        {"only available contacts", {bob, away}, true, false, {bob}},
        {"only available, a manager", {bob, away}, true, true, {bob, away}},
        {"a channel of the list", {listed}, true, false, {listed}},
        {"a channel not in the list", {unlisted}, false, false, {}},
        {"a contact and a channel not in the list", {unlisted, bob}, true, false, {bob}},
        {"nothing", {}, true, false, {}},
    };
    for (const auto& test : kCases) {
        // Starts with the one item that no case expects, so a set that is not emptied first fails
        // every case.
        std::set<Item> targets{unlisted};
        contactsui::CollectRecentTalkTargets(test.selected, test.onlyAvailable, test.manager, targets);
        EXPECT_EQ(targets, test.targets) << test.what;
    }
}

TEST_F(TabSelection, ACollectedItemIsFoundByKindAndNameWithoutRegardToCaseAsOftenAsItWasCollected) {
    const auto bob = Contact(L"Bob");
    const auto bobChannel = Channel(L"bob", 2);
    // The same contact is collected twice, so two takes succeed and the third fails. The channel
    // of the same name is refused without using up an entry, and the contact spelled in capitals
    // uses the first.
    contactsui::SelectionMatch match({bob, bob});
    EXPECT_FALSE(match.Take(*bobChannel));
    EXPECT_TRUE(match.Take(*Contact(L"BOB")));
    EXPECT_TRUE(match.Take(*bob));
    EXPECT_FALSE(match.Take(*bob));
    EXPECT_TRUE(match.IsEmpty());
}

}  // namespace

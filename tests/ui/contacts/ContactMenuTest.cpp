/*
 * Checks which entries the contact menus offer, in which order and with which texts, without any
 * window. The fixture holds the context the menu functions read: texts, rights, favourites, the
 * contacts and the channel shown. A test builds items in a given state, adjusts the context where
 * needed, and then compares the ids or a single text of the entries it gets back. Entries reflect
 * the state at the moment of the call, so changes to items or context have to come first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json/json.h>

#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CHiddenGroup.h"
#include "foundation/CLock.h"
#include "ui/contacts/frame/ContactMenuEntries.h"

namespace {

using namespace contactsui;
using Item = ContactMenuContext::Item;
using Ids = std::vector<plat::UINT>;

// The id of a separator entry, which lets the expected lists say where separators belong.
constexpr plat::UINT kSeparator = 0;
// The feature bit given to every contact made here, so that differences between contacts come from
// status, membership and marks.
constexpr std::uint32_t kTexts = 0x200;

class ContactMenu : public ::testing::Test {
protected:
    ContactMenu() {
        for (std::size_t i = 0; i < kContactTexts.size(); ++i) {
            m_context.texts[i] = kContactTexts[i].english;
        }
        // The "disconnect" key gets a fixed text whatever English the caller passes, so a
        // "Disconnect" label shows that the entry asked for that key. Other keys return the
        // caller's English.
        m_context.channelText = [](const char* key, const wchar_t* english) {
            return std::string(key) == "disconnect" ? std::wstring(L"Disconnect") : std::wstring(english);
        };
        m_context.historyEnabled = true;
        m_context.textsAllowed = true;
        m_context.favourites = std::make_shared<BUDDY_::CHiddenGroup>(L"favourites", m_lock, nullptr);
    }

    // By default a present list member who may be sent texts and images, which gives the fullest
    // menu. Tests take away one property at a time through status or membership.
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name, int status = 2, bool member = true) {
        auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_lock);
        contact->SetInList(member);
        contact->SetStatusInfo(CStatusRecord{L"", status});
        contact->SetFeatures(kTexts);
        contact->SetImagePermission(2);
        return contact;
    }
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name, int status, bool member = true) {
        auto channel = std::make_shared<BUDDY_::CChannel>(name, 0, m_lock);
        channel->SetInList(member);
        channel->SetStatusInfo(CStatusRecord{L"", status});
        return channel;
    }
    static Ids IdsOf(const MenuEntries& entries) {
        Ids ids;
        for (const MenuEntry& entry : entries) {
            ids.push_back(entry.id);
        }
        return ids;
    }
    // "(none)" marks a missing entry, so one comparison can check both that an entry is there and
    // how it reads.
    static std::wstring TextOf(const MenuEntries& entries, plat::UINT id) {
        for (const MenuEntry& entry : entries) {
            if (entry.id == id) {
                return entry.text;
            }
        }
        return L"(none)";
    }
    // A non-empty user names somebody in the channel, for whom the menu may get an entry of its
    // own.
    Ids Menu(const Item& item, const std::wstring& user = L"") {
        return IdsOf(ContactMenuEntries(item, user, m_context));
    }

    // The items and the favourites group share this one lock. It is declared before the context,
    // so it exists before anything is built with it.
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    ContactMenuContext m_context;
};

TEST_F(ContactMenu, EachKindOfItemOffersItsEntriesInOrder) {
    auto solo = Contact(L"sol");
    solo->SetSoloMark(true);
    // Carries both marks: the emergency one wins, and the menu offers leaving the emergency
    // instead of removing the solo.
    auto emergency = Contact(L"emma");
    emergency->SetSoloMark(true);
    emergency->SetEmergencyMark(true);
    auto news = Channel(L"news", 2);
    // news and fixed have the same status and differ only in the first and third flags. Those
    // flags are why news offers connecting and the call alert, and fixed offers neither.
    news->SetSettingsFlags(false, false, true, true);
    auto fixed = Channel(L"fixed", 2);
    fixed->SetSettingsFlags(true, false, false, true);
    auto group = std::make_shared<BUDDY_::CGroup>(L"team", m_lock);
    auto conversation = std::make_shared<BUDDY_::CAdHoc>(L"C##0123456789abcdef0123456789abcdef", m_lock);
    struct Case {
        const char* name;
        Item item;
        Ids ids;
    };
    // Whole lists are compared, so an extra entry, a missing one or a changed order fails. Status
    // 0 takes the call alert, image and text from a contact; a channel of status 0 keeps
    // connecting but loses its users entry, and one of status 6 does the opposite.
    for (const Case& c : {
             Case{"contact",
                  Contact(L"bob"),
                  {kCommandCallAlert, kCommandSetSolo, kCommandShowHistory, kCommandShareImage, kCommandSendText,
                   kCommandMute, kCommandFavourite, kCommandPlaybackGain}},
             Case{"offline contact",
                  Contact(L"zed", 0),
                  {kCommandSetSolo, kCommandShowHistory, kCommandMute, kCommandFavourite, kCommandPlaybackGain}},
             Case{"solo",
                  solo,
                  {kCommandCallAlert, kCommandRemoveSolo, kCommandShowHistory, kCommandShareImage, kCommandSendText,
                   kCommandMute, kCommandFavourite, kCommandPlaybackGain}},
             Case{"emergency solo",
                  emergency,
                  {kCommandCallAlert, kCommandExitEmergency, kCommandShowHistory, kCommandShareImage, kCommandSendText,
                   kCommandMute, kCommandFavourite, kCommandPlaybackGain}},
             Case{"channel",
                  news,
                  {kCommandConnect, kCommandShowUsers, kSeparator, kCommandCallAlert, kCommandSetSolo,
                   kCommandShowHistory, kCommandSendText, kCommandMute, kCommandFavourite}},
             Case{"channel its settings keep connected",
                  fixed,
                  {kCommandShowUsers, kSeparator, kCommandSetSolo, kCommandShowHistory, kCommandSendText, kCommandMute,
                   kCommandFavourite}},
             Case{"channel of status 6",
                  Channel(L"busy", 6),
                  {kCommandShowUsers, kSeparator, kCommandSetSolo, kCommandShowHistory, kCommandMute,
                   kCommandFavourite}},
             Case{"disconnected channel",
                  Channel(L"idle", 0),
                  {kCommandConnect, kSeparator, kCommandSetSolo, kCommandShowHistory, kCommandMute, kCommandFavourite}},
             Case{"group",
                  group,
                  {kCommandShowUsers, kSeparator, kCommandSetSolo, kCommandShowHistory, kCommandMute,
                   kCommandFavourite}},
             Case{"ad-hoc conversation",
                  conversation,
                  {kCommandConnect, kCommandUpdateConversation, kCommandLeaveConversation, kSeparator, kCommandSetSolo,
                   kCommandShowHistory, kCommandMute, kCommandFavourite}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Menu(c.item), c.ids);
    }
}

TEST_F(ContactMenu, ANonMemberPremiumChannelOffersNoConnectEntry) {
    // Both rounds use the same premium profile, so membership alone decides whether connecting is
    // the first entry.
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member);
        auto premium = Channel(L"gold", 0, member);
        Json::Value profile;
        profile["premium"] = true;
        premium->ReadProfileJson(profile);
        const Ids ids = Menu(premium);
        // The emptiness check comes first because front() on an empty vector is undefined.
        EXPECT_EQ(!ids.empty() && ids.front() == kCommandConnect, member);
    }
}

TEST_F(ContactMenu, TheEntriesTextsFollowTheItemsState) {
    auto news = Channel(L"news", 2);
    // One command id serves both directions: status 2 reads "Disconnect", status 7 reads
    // "Connect".
    EXPECT_EQ(TextOf(ContactMenuEntries(news, L"", m_context), kCommandConnect), L"Disconnect");
    EXPECT_EQ(TextOf(ContactMenuEntries(Channel(L"idle", 7), L"", m_context), kCommandConnect), L"Connect");
    EXPECT_EQ(TextOf(ContactMenuEntries(news, L"", m_context), kCommandShowUsers), L"Show online users");
    auto bob = Contact(L"bob");
    EXPECT_EQ(TextOf(ContactMenuEntries(bob, L"", m_context), kCommandFavourite), L"Add to favorites");
    m_context.favourites->AddMember(bob);
    bob->SetMuted(true, false);
    // Built again after bob became a favourite and was muted, as entries made earlier would keep
    // their old texts.
    const MenuEntries entries = ContactMenuEntries(bob, L"", m_context);
    EXPECT_EQ(TextOf(entries, kCommandFavourite), L"Remove from favorites");
    EXPECT_EQ(TextOf(entries, kCommandMute), L"Unmute");
    EXPECT_EQ(TextOf(entries, kCommandSendText), L"Send text message...");
}

TEST_F(ContactMenu, TheFavouritesEntryIsOnlyForListMembers) {
    EXPECT_EQ(TextOf(ContactMenuEntries(Contact(L"bob", 2, false), L"", m_context), kCommandFavourite), L"(none)");
    EXPECT_EQ(TextOf(ContactMenuEntries(Channel(L"news", 2, false), L"", m_context), kCommandFavourite), L"(none)");
}

TEST_F(ContactMenu, TheMapEntryNeedsBothGeotrackingAndTheMapRight) {
    struct Case {
        bool geotracking;
        bool mapViewer;
        bool offered;
    };
    // All four combinations are tried. The context lives on between rounds, so each round sets
    // both flags.
    for (const Case& c :
         {Case{false, false, false}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.geotracking << c.mapViewer);
        m_context.geotracking = c.geotracking;
        m_context.mapViewer = c.mapViewer;
        const Ids ids = Menu(Contact(L"bob"));
        // The map entry, when offered, is the last one, so looking at the end of the menu is
        // enough.
        EXPECT_EQ(ids.back() == kCommandOpenMap, c.offered);
    }
}

TEST_F(ContactMenu, AUserNamedWithAChannelIsOfferedToTalkToOnlyWhenAPresentMember) {
    struct Case {
        int status;
        bool member;
        bool offered;
    };
    auto news = Channel(L"news", 2);
    // Statuses 2 and 3 count as present; 0, 6 and 7 do not. The last case is present but no list
    // member, which also rules the entry out.
    for (const Case& c : {Case{2, true, true}, Case{3, true, true}, Case{0, true, false}, Case{6, true, false},
                          Case{7, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.status << c.member);
        auto tom = Contact(L"Tom & Jerry", c.status, c.member);
        // The menu gets only a name, so the user has to be found in this snapshot, which is
        // rebuilt for each case with the new contact.
        m_context.contacts =
            std::make_shared<BUDDY_::CBuddyListSnapshot>(nullptr, false, false, std::vector<Item>{tom, news});
        const MenuEntries entries = ContactMenuEntries(news, L"Tom & Jerry", m_context);
        // In a menu text a single "&" marks the shortcut letter, so a name's own "&" has to be
        // doubled to show up as one.
        EXPECT_EQ(TextOf(entries, kCommandTalkToUser), c.offered ? L"Talk to Tom && Jerry" : L"(none)");
    }
}

TEST_F(ContactMenu, AChannelMemberIsOfferedTalkingWhenPresentAndMutingInThatChannel) {
    auto news = Channel(L"R&D", 2);
    auto tom = Contact(L"Tom & Jerry");
    struct Case {
        const char* name;
        Item user;
        Ids ids;
    };
    // Status 7 removes talking and the call alert but leaves image and text, unlike status 0 in
    // the contact menu above.
    auto away = Contact(L"gone", 7);
    // Present but not on the list: what remains is solo, history and muting in the channel.
    auto stranger = Contact(L"stranger", 2, false);
    auto solo = Contact(L"sol");
    solo->SetSoloMark(true);
    for (const Case& c : {
             Case{"present member",
                  tom,
                  {kCommandTalkToUser, kCommandCallAlert, kCommandSetSolo, kCommandShowHistory, kCommandShareImage,
                   kCommandSendText, kCommandMuteInChannel}},
             Case{"gone member",
                  away,
                  {kCommandSetSolo, kCommandShowHistory, kCommandShareImage, kCommandSendText, kCommandMuteInChannel}},
             Case{"no member", stranger, {kCommandSetSolo, kCommandShowHistory, kCommandMuteInChannel}},
             Case{"solo member",
                  solo,
                  {kCommandTalkToUser, kCommandCallAlert, kCommandRemoveSolo, kCommandShowHistory, kCommandShareImage,
                   kCommandSendText, kCommandMuteInChannel}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdsOf(ChannelMemberMenuEntries(c.user, news, m_context)), c.ids);
    }
    EXPECT_EQ(TextOf(ChannelMemberMenuEntries(tom, news, m_context), kCommandMuteInChannel),
              L"Mute Tom && Jerry in R&&D");
    // This mute belongs to the channel and is kept by user name; the contact's own muted flag
    // isn't touched, and only the text of the entry changes.
    news->AddUserMutedLocally(tom->GetName());
    EXPECT_EQ(TextOf(ChannelMemberMenuEntries(tom, news, m_context), kCommandMuteInChannel),
              L"Unmute Tom && Jerry in R&&D");
    EXPECT_EQ(TextOf(ChannelMemberMenuEntries(tom, news, m_context), kCommandTalkToUser), L"Talk to Tom && Jerry");
}

TEST_F(ContactMenu, AChannelWhoseUsersAreShownOffersNoUsersEntryAndUnreadMessagesArePlayedOrReset) {
    auto news = Channel(L"news", 2);
    // With news as the shown channel, an entry to show its users would lead nowhere new, so it is
    // left out.
    m_context.shownChannel = news;
    Ids ids = Menu(news);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kCommandShowUsers), 0);
    // One unread message is enough to bring in the play entry, with the reset entry directly
    // behind it.
    news->AddUnreadId("m1");
    ids = Menu(news);
    const auto play = std::find(ids.begin(), ids.end(), kCommandPlayNewMessages);
    // Stops the test if the play entry is missing, since the next line reads past its position.
    ASSERT_NE(play, ids.end());
    EXPECT_EQ(*(play + 1), kCommandResetNewMessages);
}

}  // namespace

/*
 * Runs the commands of the contact menu through a real contacts window and checks their effect on
 * the model or the calls that reach the recording client. Each test hands a command and its item
 * to the window on the UI thread, lets the pending work finish, and only then looks at the
 * outcome. The client's call counts add up over a test, so later checks in a test include the
 * earlier commands.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/CNetworkAdHocLeave.h"
#include "contacts/CAdHoc.h"
#include "contacts/CHiddenGroup.h"
#include "net/CServers.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/webview/FileDialog.h"
#include "tests/ui/contacts/ContactsWindowFixture.h"
#include "ui/contacts/frame/ContactMenuEntries.h"

namespace {

using namespace plat;
using namespace contactsui;

class ContactCommands : public test::ContactsWindowFixture {
protected:
    // The contact and the channel are on the list before the window opens, so it starts with both.
    void SetUp() override {
        m_bob = Contact(L"bob");
        m_news = Channel(L"news", 2);
        Open();
    }
    // Waits until the UI is idle, so that work the command has queued is done before the caller
    // checks anything.
    void Run(int command, const Item& item) {
        m_ui.OnUi([&] { Window().OnContactCommand(0, command, item); });
        m_ui.RunUntilIdle();
    }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CChannel> m_news;
};

// For a contact the alert only opens the conversation, and no alert is sent yet. For a channel the
// client gets an alert with empty texts and a final true, and the count of opened conversations
// stays at 1.
TEST_F(ContactCommands, ACallAlertOpensAContactsConversationAndAsksTheDialogForAChannel) {
    Run(kCommandCallAlert, m_bob);
    EXPECT_EQ((m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool>("ShowItemInChat")),
              std::make_tuple(std::shared_ptr<BUDDY_::CItem>(m_bob), true));
    EXPECT_EQ(m_client.Calls<&CClient::SendCallAlert>(), 0U);
    Run(kCommandCallAlert, m_news);
    EXPECT_EQ((m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::wstring, std::string, bool>("SendCallAlert")),
              std::make_tuple(std::shared_ptr<BUDDY_::CItem>(m_news), std::wstring(), std::string(), true));
    EXPECT_EQ(m_client.Calls<&CClient::ShowItemInChat>(), 1U);
}

TEST_F(ContactCommands, ShowingAChannelsUsersRemembersTheTabToReturnTo) {
    Run(kCommandShowUsers, m_news);
    EXPECT_EQ(m_ui.OnUi([&] { return Window().GetShownChannel(); }), m_news);
    EXPECT_TRUE(m_ui.OnUi([&] { return Window().ReturnToPreviousTab(m_news); }));
    // The remembered tab is used up by the first return, so a second one has nothing to go back
    // to.
    EXPECT_FALSE(m_ui.OnUi([&] { return Window().ReturnToPreviousTab(m_news); }));
}

TEST_F(ContactCommands, MutingInAChannelTogglesOnlyInTheShownChannel) {
    // No channel is shown yet, so there is none to mute bob in and the command must leave news
    // alone.
    Run(kCommandMuteInChannel, m_bob);
    EXPECT_FALSE(m_news->IsUserMutedLocally(L"bob"));
    m_ui.OnUi([&] { Window().ShowChannelUsers(m_news); });
    Run(kCommandMuteInChannel, m_bob);
    EXPECT_TRUE(m_news->IsUserMutedLocally(L"bob"));
    Run(kCommandMuteInChannel, m_bob);
    EXPECT_FALSE(m_news->IsUserMutedLocally(L"bob"));
}

TEST_F(ContactCommands, MuteTogglesTheItemsMutedFlag) {
    Run(kCommandMute, m_bob);
    EXPECT_TRUE(m_bob->IsMuted());
    Run(kCommandMute, m_bob);
    EXPECT_FALSE(m_bob->IsMuted());
}

TEST_F(ContactCommands, TheFavouritesEntryAddsAndRemoves) {
    Run(kCommandFavourite, m_bob);
    EXPECT_TRUE(m_list->GetFavourites()->HasMember(m_bob));
    Run(kCommandFavourite, m_bob);
    EXPECT_FALSE(m_list->GetFavourites()->HasMember(m_bob));
}

TEST_F(ContactCommands, LeavingAConversationPostsTheLeaveJobAndNothingForAnotherKind) {
    // The conversation isn't added to the list; the command works from the item it is given.
    const auto conversation =
        std::make_shared<BUDDY_::CAdHoc>(L"C##0123456789abcdef0123456789abcdef", m_list->GetModelLockPtr());
    m_client.SetResult<&CClient::PostNetworkJob>(true);
    // A channel is the wrong kind of item for leaving, so no job may be posted for it.
    Run(kCommandLeaveConversation, m_news);
    EXPECT_EQ(m_client.Calls<&CClient::PostNetworkJob>(), 0U);
    Run(kCommandLeaveConversation, conversation);
    ASSERT_EQ(m_client.Calls<&CClient::PostNetworkJob>(), 1U);
    const auto [job] = m_client.LastArgs<std::shared_ptr<CNetworkJob>>("PostNetworkJob");
    EXPECT_NE(std::dynamic_pointer_cast<CNetworkAdHocLeave>(job), nullptr);
}

TEST_F(ContactCommands, SharingAnImageSendsTheChosenFileAndNothingWhenCancelled) {
    struct Case {
        std::optional<std::wstring> chosen;
        std::size_t sent;
    };
    // An empty optional stands for a cancelled dialog. That case runs first, so the count is 0
    // after it and 1 after the second.
    for (const Case& c : {Case{std::nullopt, 0}, Case{L"/home/alice/harbour.jpg", 1}}) {
        std::wstring title;
        ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
            title = request.title;
            return c.chosen;
        });
        Run(kCommandShareImage, m_bob);
        EXPECT_EQ(title, L"Select image to share");
        EXPECT_EQ(m_client.Calls<&CClient::SendImage>(), c.sent);
    }
    EXPECT_EQ(
        (m_client.LastArgs<std::vector<std::shared_ptr<BUDDY_::CItem>>, std::wstring>("SendImage")),
        std::make_tuple(std::vector<std::shared_ptr<BUDDY_::CItem>>{m_bob}, std::wstring(L"/home/alice/harbour.jpg")));
}

TEST_F(ContactCommands, TheMapAddressCarriesTheUserNamePercentEncoded) {
    m_client.SetResult<&CClient::GetServers>(std::make_shared<CServers>(
        m_client.GetLog(), std::string(R"({"network":"acme","web":"https://web.example"})")));
    struct Case {
        std::wstring name;
        std::wstring address;
    };
    // The name is encoded as UTF-8 in form style: a space becomes "+", "&" becomes %26, and "ü"
    // becomes its two bytes %C3%BC. Left as they are, "&" or "#" would cut the user name short in
    // the address.
    for (const Case& c : {Case{L"bob", L"https://web.example/geotracker.html?username=bob"},
                          Case{L"Tom & Jerry#?", L"https://web.example/geotracker.html?username=Tom+%26+Jerry%23%3F"},
                          Case{L"jürgen/x", L"https://web.example/geotracker.html?username=j%C3%BCrgen%2Fx"}}) {
        Run(kCommandOpenMap, Contact(c.name));
        EXPECT_EQ(std::get<0>(m_client.LastArgs<std::wstring>("OpenLink")), c.address);
    }
}

TEST_F(ContactCommands, TheMenuOfARowEndsWithMarkAsAnsweredWhenAsked) {
    std::vector<UINT> ids;
    // Stands in for the popup and notes the ids while the menu is still open. Returning 0 means
    // nothing was chosen, so no command follows.
    m_client.On<&CClient::TrackPopupMenu>([&](const HMENU& menu, const HWND&, const POINT&) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            ids.push_back(GetMenuItemID(menu, i));
        }
        return 0;
    });
    for (const bool answered : {false, true}) {
        // The handler appends, so ids of the previous round would otherwise remain.
        ids.clear();
        m_ui.OnUi([&] { Window().ShowContactMenu(m_bob, nullptr, L"", answered, Window().GetHwnd(), {5, 5}); });
        ASSERT_FALSE(ids.empty());
        // Without the extra entry the menu ends with the playback gain, the last entry for a
        // contact.
        EXPECT_EQ(ids.back(), answered ? kCommandMarkAnswered : kCommandPlaybackGain);
        if (answered) {
            EXPECT_EQ(ids[ids.size() - 2], 0U);  // the separator before it
        }
    }
}

}  // namespace

#include "ui/shell/menus/MainMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLanguageMngWin32.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/menu/Menu.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/shell/MenuItems.h"
#include "ui/shell/frame/MainFrameCommandIds.h"
#include "ui/shell/menus/MainMenuState.h"

namespace test {
namespace {

using namespace plat;
using namespace shell;

constexpr UINT kExit = 57665;
constexpr UINT kAbout = 57664;

bool Checked(HMENU menu, UINT command) {
    return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool SeparatorAt(HMENU menu, int position) {
    return (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

class MainMenuTest : public ::testing::Test {
protected:
    ~MainMenuTest() override {
        for (const HMENU menu : m_menus) {
            DestroyMenu(menu);
        }
    }
    HMENU Load(const MainMenuOptions& options) {
        const HMENU menu = LoadMainMenu(m_client, options);
        EXPECT_TRUE(menu);
        m_menus.push_back(menu);
        return menu;
    }
    // A language whose "menu" section holds `sections`.
    void UseLanguage(const Json::Value& menu) {
        Json::Value sections;
        sections["menu"] = menu;
        WriteLanguageFile(m_folder.Path() / "de", LanguageJson("Deutsch", {}, sections));
        auto language = std::make_shared<LNG::CLanguageMngWin32>(m_folder.Path().wstring() + L"/", nullptr, L"Orvan");
        std::wstring code = L"de";
        ASSERT_TRUE(language->SetLanguage(code));
        m_client.SetResult<&CClient::GetLanguage>(language);
    }

    RecordingClient m_client;
    TempFolder m_folder;
    std::vector<HMENU> m_menus;
};

TEST_F(MainMenuTest, TheMixingModesEndToolsAfterASeparatorOnlyWithPolyphony) {
    const std::vector<UINT> tools = {kCommandChangeStatusMessage, kCommandChangePassword,
                                     kCommandCreateAdHoc,         kCommandOptions,
                                     kCommandExportOptions,       kCommandImportOptions};
    std::vector<UINT> mixing = tools;
    mixing.insert(mixing.end(), {kCommandMixtureMode, kCommandSequentialMode});
    struct Case {
        bool polyphony;
        std::vector<UINT> commands;
    };
    for (const Case& c : {Case{false, tools}, Case{true, mixing}}) {
        SCOPED_TRACE(c.polyphony);
        const HMENU menu = Load({c.polyphony, true});
        const HMENU popup = GetSubMenu(menu, kToolsMenuPopup);
        EXPECT_EQ(Commands(popup), c.commands);
        if (c.polyphony) {
            EXPECT_TRUE(SeparatorAt(popup, GetMenuItemCount(popup) - 3));
            EXPECT_EQ(GetMenuString(popup, kCommandMixtureMode, MF_BYCOMMAND), L"&Mixture mode");
            EXPECT_EQ(GetMenuString(popup, kCommandSequentialMode, MF_BYCOMMAND), L"&Sequental mode");
        }
    }
}

TEST_F(MainMenuTest, WithoutHistoryTheViewPopupHasNoHistoryItemAndNoSeparatorAtItsTop) {
    const HMENU with = GetSubMenu(Load({false, true}), kViewMenuPopup);
    EXPECT_EQ(Commands(with), (std::vector<UINT>{kCommandHistory, kCommandShowConversations, kCommandToggleSearchTool,
                                                 kCommandNormalContactList, kCommandCompactContactList}));
    const HMENU without = GetSubMenu(Load({false, false}), kViewMenuPopup);
    EXPECT_EQ(Commands(without), (std::vector<UINT>{kCommandShowConversations, kCommandToggleSearchTool,
                                                    kCommandNormalContactList, kCommandCompactContactList}));
    EXPECT_FALSE(SeparatorAt(without, 0));

    // A View popup whose History item stands over a separator loses both.
    const ScopedResourceOverride separated("MENU", 114, R"({"items": [
        {"text": "&Status", "items": [{"text": "E&xit", "id": 57665}]},
        {"text": "&View", "items": [{"text": "&History...", "id": 32804}, {"separator": true},
                                    {"text": "&Normal contact list", "id": 32796}]}]})");
    const HMENU view = GetSubMenu(Load({false, false}), kViewMenuPopup);
    EXPECT_EQ(GetMenuItemCount(view), 1);
    EXPECT_EQ(Commands(view), (std::vector<UINT>{kCommandNormalContactList}));
}

TEST_F(MainMenuTest, TheMenuIsInTheUsersLanguageAndALocalisedMixingModeGetsAMnemonic) {
    Json::Value menu;
    menu["tools"]["root"] = "&Werkzeuge";
    menu["status"]["exit"] = "&Beenden";
    menu["help"]["about"] = "&Über %name%...";
    menu["tools"]["opt_mixer_on"] = "Gemischt";
    menu["tools"]["opt_mixer_off"] = "&Nacheinander";
    ASSERT_NO_FATAL_FAILURE(UseLanguage(menu));
    const HMENU bar = Load({true, true});
    EXPECT_EQ(GetMenuString(bar, kToolsMenuPopup, MF_BYPOSITION), L"&Werkzeuge");
    EXPECT_EQ(GetMenuString(bar, kStatusMenuPopup, MF_BYPOSITION), L"&Status") << "no text: the resource's";
    EXPECT_EQ(GetMenuString(bar, kExit, MF_BYCOMMAND), L"&Beenden");
    EXPECT_EQ(GetMenuString(bar, kAbout, MF_BYCOMMAND), L"&Über Orvan...");
    EXPECT_EQ(GetMenuString(bar, kCommandMixtureMode, MF_BYCOMMAND), L"&Gemischt");
    EXPECT_EQ(GetMenuString(bar, kCommandSequentialMode, MF_BYCOMMAND), L"&Nacheinander");
}

TEST(MainMenuState, TheItemsFollowTheSessionAndTheChoicesInForce) {
    const std::vector<UINT> sessionOnly = {kCommandSignOut,        kCommandHistory,         kCommandChangeStatusMessage,
                                           kCommandChangePassword, kCommandCreateAdHoc,     kCommandMixtureMode,
                                           kCommandSequentialMode, kCommandToggleSearchTool};
    struct Case {
        const char* name;
        MainMenuSituation situation;
        std::vector<UINT> enabled;
        std::vector<UINT> checked;
    };
    MainMenuSituation signedIn;
    signedIn.state = SessionState::SignedIn;
    signedIn.conversationsListed = true;
    signedIn.searchToolVisible = true;
    signedIn.mixture = true;
    MainMenuSituation gateway = signedIn;
    gateway.gateway = true;
    gateway.adHocsRestricted = true;
    gateway.conversationsListed = false;
    gateway.compact = true;
    gateway.mixture = false;
    MainMenuSituation signingIn;
    signingIn.state = SessionState::SigningIn;
    signingIn.searchToolVisible = true;
    const Case cases[] = {
        {"signed out",
         MainMenuSituation{},
         {kCommandSignIn, kCommandNormalContactList, kCommandCompactContactList},
         {kCommandNormalContactList, kCommandSequentialMode}},
        {"signing in",
         signingIn,
         {kCommandNormalContactList, kCommandCompactContactList},
         {kCommandNormalContactList, kCommandSequentialMode}},
        {"signed in",
         signedIn,
         {kCommandSignOut, kCommandHistory, kCommandShowConversations, kCommandToggleSearchTool,
          kCommandNormalContactList, kCommandCompactContactList, kCommandChangeStatusMessage, kCommandChangePassword,
          kCommandCreateAdHoc, kCommandMixtureMode, kCommandSequentialMode},
         {kCommandToggleSearchTool, kCommandNormalContactList, kCommandMixtureMode}},
        {"radio gateway, ad-hocs restricted",
         gateway,
         {kCommandSignOut, kCommandHistory, kCommandNormalContactList, kCommandCompactContactList,
          kCommandChangeStatusMessage, kCommandChangePassword, kCommandMixtureMode, kCommandSequentialMode},
         {kCommandToggleSearchTool, kCommandCompactContactList, kCommandSequentialMode}},
    };
    RecordingClient client;
    const HMENU menu = LoadMainMenu(client, {true, true});
    ASSERT_TRUE(menu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyMainMenuState(menu, c.situation);
        for (const UINT command : Commands(menu)) {
            const bool enabled = std::find(c.enabled.begin(), c.enabled.end(), command) != c.enabled.end();
            const bool follows = std::find(sessionOnly.begin(), sessionOnly.end(), command) != sessionOnly.end() ||
                                 command == kCommandSignIn || command == kCommandShowConversations;
            EXPECT_EQ(Enabled(menu, command), enabled || !follows) << command;
            const bool checked = std::find(c.checked.begin(), c.checked.end(), command) != c.checked.end();
            EXPECT_EQ(Checked(menu, command), checked) << command;
        }
    }
    DestroyMenu(menu);
}

}  // namespace
}  // namespace test

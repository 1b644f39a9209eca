/*
 * CreateMenuBar makes the bar and fills it through BuildMainMenu, which SwitchLanguage runs again
 * to load the menu in the new language. UpdateMenuState leaves the menu's structure alone and only
 * passes the present session, settings and contacts window to ApplyMainMenuState. Without a menu
 * it does nothing.
 */
#include "foundation/CUserSettingsWin32.h"
#include "history/CCallAlertHistoryItem.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/menus/MainMenu.h"
#include "ui/shell/menus/MainMenuState.h"

// The menu bar across the top of the client area: menu 114 as the settings shape it, its items brought up to date
// each time one of its popups opens.

namespace {

constexpr plat::UINT kMenuBarId = 0xE802;

}  // namespace

void CMainFrame::CreateMenuBar() {
    if (m_commandBar.Create(GetWindow(), kMenuBarId) != nullptr) {
        BuildMainMenu();
    }
}

void CMainFrame::BuildMainMenu() {
    const auto settings = GetSettings();
    shell::MainMenuOptions options;
    options.polyphony = settings->GetEnablePolyphony();
    options.history = settings->GetEnableHistory();
    // If loading fails, nothing is attached and the bar keeps the menu it had.
    if (const plat::HMENU menu = shell::LoadMainMenu(*this, options)) {
        m_commandBar.AttachMenu(menu);
    }
    CCallAlertHistoryItem::SetDefaultText(conversation::EmptyAlertText(this));
}

int CMainFrame::MenuBarHeight() const {
    // The height is 0 until the bar exists, so a layout can subtract it without a test.
    return m_commandBar.GetHwnd() != nullptr ? m_commandBar.GetHeight() : 0;
}

void CMainFrame::UpdateMenuState() {
    const plat::HMENU menu = m_commandBar.GetMenu();
    if (menu == nullptr) {
        return;
    }
    const auto settings = GetSettings();
    const auto contacts = GetContactsWindow();
    shell::MainMenuSituation situation;
    situation.state = GetSessionState();
    situation.gateway = IsGatewayMode();
    situation.adHocsRestricted = settings->GetAdHocsRestricted();
    // No contacts window counts as a hidden search bar.
    situation.searchToolVisible = contacts && contacts->IsSearchBarVisible();
    situation.compact = settings->GetContactsStyleCompact();
    situation.mixture = GetMixingMode();
    shell::ApplyMainMenuState(menu, situation);
}

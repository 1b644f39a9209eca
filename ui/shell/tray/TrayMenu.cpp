/*
 * Loads the tray menu with translated texts, then fits its popup to the state at opening. Fitting
 * deletes items for good, so a popup prepared for one state cannot serve another: it takes a
 * freshly loaded menu.
 */
#include "ui/shell/tray/TrayMenu.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/TextTables.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace shell {
namespace {

constexpr plat::WORD kTrayMenu = 232;

void Enable(plat::HMENU menu, plat::WORD command, bool enabled) {
    plat::EnableMenuItem(menu, command, plat::MF_BYCOMMAND | (enabled ? plat::MF_ENABLED : plat::MF_GRAYED));
}

}  // namespace

plat::HMENU LoadTrayMenu(CClient& client) {
    const plat::HMENU menu = plat::LoadMenu(kTrayMenu);
    const plat::HMENU tray = menu ? plat::GetSubMenu(menu, kTrayPopup) : nullptr;
    const auto language = client.GetLanguage();
    const auto section = language ? language->GetSection("menu") : nullptr;
    // Without a language or its "menu" section the menu is still returned, with the texts it was
    // loaded with.
    if (tray && section) {
        language->ApplyMenuTexts(menu, *section, LNG::tables::trayMenu, nullptr);
        language->ApplyMenuTexts(tray, *section, LNG::tables::statusChoiceMenu, nullptr);
    }
    // The popup belongs to this menu, so destroying the menu ends both.
    return menu;
}

void PrepareTrayPopup(plat::HMENU popup, const TrayMenuState& state) {
    plat::DeleteMenu(popup, state.windowVisible ? kCommandShowMainWindow : kCommandHideMainWindow, plat::MF_BYCOMMAND);
    PrepareStatusPopup(plat::GetSubMenu(popup, kStatusPopup), state.gateway);
    // One of the two was deleted above; enabling a missing command changes nothing.
    for (const plat::WORD command : {kCommandShowMainWindow, kCommandHideMainWindow}) {
        Enable(popup, command, state.windowReady);
    }
    const bool statuses = state.signedIn || state.canSignIn;
    // Lookup by command also searches submenus, so the outer popup reaches the status items.
    for (const plat::WORD command :
         {kCommandStatusAvailable, kCommandStatusBusy, kCommandStatusAway, kCommandStatusHeadphones}) {
        Enable(popup, command, statuses);
    }
    // Signed out with `canSignIn` set, the four statuses above are enabled and Offline is grey.
    Enable(popup, kCommandStatusOffline, state.signedIn);
}

void PrepareStatusPopup(plat::HMENU popup, bool gateway) {
    if (!gateway) {
        return;
    }
    for (const plat::WORD command : {kCommandStatusHeadphones, kCommandStatusBusy, kCommandStatusAway}) {
        plat::DeleteMenu(popup, command, plat::MF_BYCOMMAND);
    }
}

}  // namespace shell

/*
 * Turns the client's situation into a list of marks and writes those marks to the menu. The rules
 * are kept apart from the menu calls, so the marks can be computed and compared without a menu.
 */
#include "ui/shell/menus/MainMenuState.h"

#include "platform/toolkit/menu/Menu.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace shell {

std::vector<MenuItemMark> MainMenuMarks(const MainMenuSituation& situation) {
    const bool signedIn = situation.state == SessionState::SignedIn;
    // Gateway mode greys the search tool but leaves its check alone: signed in, in gateway mode,
    // with the tool visible, the item is grey and checked.
    const bool search = signedIn && !situation.gateway;
    return {
        {kCommandSignIn, situation.state == SessionState::SignedOut, false},
        {kCommandSignOut, signedIn, false},
        {kCommandHistory, signedIn, false},
        {kCommandShowConversations, situation.conversationsListed, false},
        {kCommandToggleSearchTool, search, signedIn && situation.searchToolVisible},
        {kCommandNormalContactList, true, !situation.compact},
        {kCommandCompactContactList, true, situation.compact},
        {kCommandChangeStatusMessage, signedIn, false},
        {kCommandChangePassword, signedIn, false},
        {kCommandCreateAdHoc, signedIn && !situation.adHocsRestricted, false},
        {kCommandMixtureMode, signedIn, situation.mixture},
        {kCommandSequentialMode, signedIn, !situation.mixture},
    };
}

void ApplyMainMenuState(plat::HMENU menu, const MainMenuSituation& situation) {
    for (const MenuItemMark& mark : MainMenuMarks(situation)) {
        plat::MENUITEMINFO info;
        info.fMask = plat::MIIM_FTYPE | plat::MIIM_STATE;
        // The lookup is by command, so it reaches into the popups; it fails for an item that is
        // not there, such as History once LoadMainMenu has removed it.
        if (!plat::GetMenuItemInfo(menu, mark.command, false, &info)) {
            continue;
        }
        // The type read above is kept and only the radio bit added, since setting it writes the
        // whole type. The state is built from the mark alone, so no grey or check from an earlier
        // opening lingers.
        info.fType |= plat::MFT_RADIOCHECK;
        info.fState = (mark.enabled ? plat::MFS_ENABLED : plat::MFS_GRAYED) |
                      (mark.checked ? plat::MFS_CHECKED : plat::MFS_UNCHECKED);
        plat::SetMenuItemInfo(menu, mark.command, false, &info);
    }
}

}  // namespace shell

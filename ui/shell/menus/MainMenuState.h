#pragma once

#include <vector>

#include "platform/ui/Messages.h"
#include "session/vocabulary/SessionState.h"

namespace shell {

// What the menu bar's items follow, read as a popup opens.
struct MainMenuSituation {
    SessionState state = SessionState::SignedOut;
    bool gateway = false;
    bool adHocsRestricted = false;
    // The contacts window lists conversations to show.
    bool conversationsListed = false;
    bool searchToolVisible = false;
    bool compact = false;
    bool mixture = false;
};

// One item of the menu bar as it should show.
struct MenuItemMark {
    plat::WORD command = 0;
    bool enabled = true;
    bool checked = false;
    bool operator==(const MenuItemMark&) const = default;
};

// Every item of the menu bar whose state follows the situation: Sign in only while signed out, Sign out only while
// signed in; the status message, the password, History and the mixing modes while signed in; an ad-hoc conversation
// while signed in unless restricted; Show conversations while conversations are listed; the search tool while signed
// in outside radio-gateway mode, checked while it shows then. The list style and the mixing mode in force are checked.
std::vector<MenuItemMark> MainMenuMarks(const MainMenuSituation& situation);

// Greys and checks the items of `menu` (the menu bar, searched through its popups) by the marks; the checks are
// radio checks. Items the menu does not hold are passed over.
void ApplyMainMenuState(plat::HMENU menu, const MainMenuSituation& situation);

}  // namespace shell

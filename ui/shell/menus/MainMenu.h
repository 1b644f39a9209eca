#pragma once

#include "platform/ui/Messages.h"

class CClient;

namespace shell {

// The popups of the menu bar, by position.
inline constexpr int kStatusMenuPopup = 0;
inline constexpr int kViewMenuPopup = 1;
inline constexpr int kToolsMenuPopup = 2;
inline constexpr int kHelpMenuPopup = 3;

// What the menu bar holds besides menu 114's items.
struct MainMenuOptions {
    // Tools ends with a separator and the two mixing modes.
    bool polyphony = false;
    // Without it, View has no History item and no separator left at its top.
    bool history = true;
};

// Menu 114 as the menu bar shows it, in the user's language ("%name%" the product's name); null when it cannot be
// loaded. The caller destroys it.
plat::HMENU LoadMainMenu(CClient& client, const MainMenuOptions& options);

}  // namespace shell

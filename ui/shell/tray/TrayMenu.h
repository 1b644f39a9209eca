#pragma once

#include "platform/ui/Messages.h"

class CClient;

namespace shell {

// The position of the tray popup in menu 232, and of the status choice in it.
inline constexpr int kTrayPopup = 0;
inline constexpr int kStatusPopup = 0;

// What the tray's popup offers at the moment it opens.
struct TrayMenuState {
    bool windowVisible = false;
    bool windowReady = false;
    bool gateway = false;
    bool signedIn = false;
    // Signed out, whether the sign-in panel holds an account it can sign in with.
    bool canSignIn = false;
};

// Menu 232 with the tray popup and its status choice in the user's language ("%name%" the product's name); null
// when it cannot be loaded. The caller destroys it.
plat::HMENU LoadTrayMenu(CClient& client);
// The tray popup as it opens: Hide for a visible window, else Show; in radio-gateway mode the status choice keeps
// only Available and Offline. Show and Hide are enabled once the window is ready, the statuses while signed in or
// while the sign-in panel can sign in, Offline only while signed in.
void PrepareTrayPopup(plat::HMENU popup, const TrayMenuState& state);
// The status choice: in radio-gateway mode without Busy, Away and Headphones.
void PrepareStatusPopup(plat::HMENU popup, bool gateway);

}  // namespace shell

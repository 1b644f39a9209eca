/*
 * Checks which commands the tray's popup menu and its status submenu offer, and which of them are
 * enabled, for different states of the window, the session and gateway mode. The fixture loads the
 * menu; a test fills in a state, lets the Prepare functions adapt the popup to it, and reads back
 * the items. Preparing removes items for good, so a menu adapted to one state can't serve for
 * another and is loaded again for each case.
 */
#include "ui/shell/tray/TrayMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/menu/Menu.h"
#include "tests/support/RecordingClient.h"
#include "tests/ui/shell/MenuItems.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace test {
namespace {

using namespace plat;
using namespace shell;

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_menu = LoadTrayMenu(m_client);
        ASSERT_TRUE(m_menu);
        // The popup is part of m_menu, and DestroyMenu frees submenus along with their menu, so
        // TearDown destroys only m_menu.
        m_popup = GetSubMenu(m_menu, kTrayPopup);
        ASSERT_TRUE(m_popup);
    }
    void TearDown() override { DestroyMenu(m_menu); }

    RecordingClient m_client;
    HMENU m_menu = nullptr;
    HMENU m_popup = nullptr;
};

TEST_F(TrayMenuTest, AVisibleWindowOffersHideAHiddenOneShowAndGatewayModeOnlyAvailableAndOffline) {
    // `commands` is the exact list in menu order, including those of the status submenu.
    struct Case {
        const char* name;
        bool visible;
        bool gateway;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"visible",
         true,
         false,
         {kCommandStatusAvailable, kCommandStatusBusy, kCommandStatusAway, kCommandStatusHeadphones,
          kCommandStatusOffline, kCommandHideMainWindow, 57665}},
        {"hidden",
         false,
         false,
         {kCommandStatusAvailable, kCommandStatusBusy, kCommandStatusAway, kCommandStatusHeadphones,
          kCommandStatusOffline, kCommandShowMainWindow, 57665}},
        {"gateway", true, true, {kCommandStatusAvailable, kCommandStatusOffline, kCommandHideMainWindow, 57665}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh menu the "hidden" case would look for the Show command in a popup from
        // which the "visible" case had already removed it. The last menu loaded is left to the
        // fixture's own TearDown.
        TearDown();
        SetUp();
        TrayMenuState state;
        state.windowVisible = c.visible;
        state.gateway = c.gateway;
        PrepareTrayPopup(m_popup, state);
        EXPECT_EQ(Commands(m_popup), c.commands);
    }
}

TEST_F(TrayMenuTest, StatusesNeedASessionOrAnAccountToSignInWithAndOfflineASession) {
    // `statuses` is the expected state of the four statuses other than Offline. An account that is
    // ready to sign in enables those four but not Offline, which needs a session to end.
    struct Case {
        const char* name;
        bool signedIn;
        bool canSignIn;
        bool statuses;
        bool offline;
    };
    for (const Case& c : {Case{"signed in", true, false, true, true}, Case{"account ready", false, true, true, false},
                          Case{"nothing to sign in with", false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TrayMenuState state;
        // Keeps the Hide command in the popup, so that the last check can find it enabled whatever
        // the session is.
        state.windowVisible = true;
        state.windowReady = true;
        state.signedIn = c.signedIn;
        state.canSignIn = c.canSignIn;
        PrepareTrayPopup(m_popup, state);
        for (const UINT command :
             {kCommandStatusAvailable, kCommandStatusBusy, kCommandStatusAway, kCommandStatusHeadphones}) {
            EXPECT_EQ(Enabled(m_popup, command), c.statuses) << command;
        }
        EXPECT_EQ(Enabled(m_popup, kCommandStatusOffline), c.offline);
        EXPECT_TRUE(Enabled(m_popup, kCommandHideMainWindow));
    }
}

TEST_F(TrayMenuTest, TheStatusBarsChoiceInGatewayModeKeepsAvailableAndOffline) {
    const HMENU statuses = GetSubMenu(m_popup, kStatusPopup);
    // The call without gateway mode has to come first: it leaves all five items, so the same popup
    // can then be cut down to two.
    PrepareStatusPopup(statuses, false);
    EXPECT_EQ(GetMenuItemCount(statuses), 5);
    PrepareStatusPopup(statuses, true);
    EXPECT_EQ(Commands(statuses), (std::vector<UINT>{kCommandStatusAvailable, kCommandStatusOffline}));
}

}  // namespace
}  // namespace test

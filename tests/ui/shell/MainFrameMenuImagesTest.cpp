#include <gtest/gtest.h>

#include <string>

#include "contacts/CNotificationMng.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/gdi/Bitmap.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Input.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/shell/menus/MainMenu.h"

namespace test {
namespace {

using namespace plat;

// The popups of the window's menus as they show, each compared with its reference.
class MainFrameMenuImagesTest : public MainFrameFixture {
protected:
    // The menu's popup window at a point of the screen, once it shows there.
    HWND PopupAt(POINT screen) {
        HWND popup = nullptr;
        EXPECT_TRUE(RunUntil(
            *m_clock,
            [&] {
                OnUi([&] {
                    popup = WindowFromPoint(screen);
                    std::wstring name;
                    GetClassName(popup, &name);
                    if (name != L"#32768") {
                        popup = nullptr;
                    }
                });
                return popup != nullptr;
            },
            10000));
        return popup;
    }
    ::testing::AssertionResult Shows(HWND popup, const char* reference) {
        HBITMAP rendering = nullptr;
        OnUi([&] { rendering = RenderWindow(popup); });
        if (!rendering) {
            return ::testing::AssertionFailure() << "the popup did not render";
        }
        auto result = MatchesReference(*rendering, std::string(TALVIK_UI_SHELL_REFERENCES "/") + reference);
        DeleteObject(rendering);
        return result;
    }
    void Dismiss() {
        InjectKey(VK_ESCAPE, true);
        InjectKey(VK_ESCAPE, false);
        ASSERT_TRUE(RunFor(*m_clock, 100));
    }
};

// With polyphony the Tools popup ends with the two mixing modes, the one in force checked: a click on its title
// opens it below the title, the check mark drawn as the menus' check-mark image.
TEST_F(MainFrameMenuImagesTest, AClickOnToolsOpensItsPopupBelowTheTitleWithTheCheckMarkImage) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice([](CUserSettingsWin32& settings) { settings.SetEnablePolyphony(true); }));
    POINT title{};
    POINT below{};
    OnUi([&] {
        const CCommandBar& bar = Frame().GetCommandBar();
        const RECT rect = bar.GetTitleRect(shell::kToolsMenuPopup);
        title = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        below = POINT{rect.left, rect.bottom};
        ClientToScreen(bar.GetHwnd(), &title);
        ClientToScreen(bar.GetHwnd(), &below);
    });
    for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        InjectMouse(message, title);
    }
    const HWND popup = PopupAt(POINT{below.x + 4, below.y + 4});
    ASSERT_TRUE(popup);
    RECT shown{};
    OnUi([&] { GetWindowRect(popup, &shown); });
    EXPECT_EQ(shown.left, below.x);
    EXPECT_EQ(shown.top, below.y);
    EXPECT_TRUE(Shows(popup, "tools-popup-check-mark.png"));
    ASSERT_NO_FATAL_FAILURE(Dismiss());
    RequestExit();
}

// The status choice beside the status pane shows each status with its image of the branding's small status icons.
TEST_F(MainFrameMenuImagesTest, TheStatusChoiceShowsEachStatusWithItsImage) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    Frame().GetUiThread().Post([this] { Frame().ShowStatusMenu(300, 300, RECT{280, 280, 300, 300}); });
    const HWND popup = PopupAt(POINT{304, 304});
    ASSERT_TRUE(popup);
    EXPECT_TRUE(Shows(popup, "status-choice-images.png"));
    ASSERT_NO_FATAL_FAILURE(Dismiss());
    RequestExit();
}

// The notifications popup shows each notice with its kind's icon: the microphone's bell, the update's flag. (The
// built-in English texts hold no "notifications" section, so the items have no labels here.)
TEST_F(MainFrameMenuImagesTest, TheNotificationsPopupShowsEachNoticeWithItsKindsIcon) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    ASSERT_TRUE(notices->AddMicError(L"no device"));
    ASSERT_TRUE(notices->AddUpdateNotice(L"Version 9.9 is available"));
    Frame().GetUiThread().Post([this] { Frame().ShowNotificationsMenu(300, 300, RECT{280, 280, 300, 300}); });
    const HWND popup = PopupAt(POINT{296, 304});
    ASSERT_TRUE(popup);
    EXPECT_TRUE(Shows(popup, "notifications-popup-images.png"));
    ASSERT_NO_FATAL_FAILURE(Dismiss());
    RequestExit();
}

}  // namespace
}  // namespace test

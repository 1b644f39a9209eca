#include <gtest/gtest.h>

#include <atomic>

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"

namespace test {
namespace {

using namespace plat;

constexpr const wchar_t* kTargetClass = L"TrackedMenuTarget";
constexpr UINT kFirst = 101;
constexpr UINT kSecond = 102;
constexpr UINT kInner = 201;
constexpr UINT kChecked = 103;
// A command whose item has an image in the window's own menus.
constexpr UINT kMainFrameTrackedMenuAvailable = 32780;

// What the window whose menu the main window tracks hears of it.
std::atomic<int> g_initPopups{0};
std::atomic<int> g_command{0};

LRESULT TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) {
        ++g_initPopups;
    } else if (message == WM_COMMAND) {
        g_command = static_cast<int>(wParam & 0xFFFF);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Another window of the program, a menu of two items and a submenu of one, and the keys that choose in it.
class MainFrameTrackedMenuTest : public MainFrameFixture {
protected:
    void SetUp() override {
        g_initPopups = 0;
        g_command = 0;
        ASSERT_TRUE(Start(StartService()));
        OnUi([this] {
            WNDCLASS windowClass{};
            windowClass.lpfnWndProc = TargetProc;
            windowClass.lpszClassName = kTargetClass;
            RegisterClass(&windowClass);
            m_target = CreateWindowEx(0, kTargetClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
            m_menu = CreatePopupMenu();
            AppendMenu(m_menu, MF_STRING, kFirst, L"First");
            AppendMenu(m_menu, MF_STRING, kSecond, L"Second");
            const HMENU inner = CreatePopupMenu();
            AppendMenu(inner, MF_STRING, kInner, L"Inner");
            AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"More");
            AppendMenu(m_menu, MF_STRING | MF_CHECKED, kChecked, L"Checked");
            AppendMenu(m_menu, MF_STRING, kMainFrameTrackedMenuAvailable, L"Available");
            SetFocus(Window());
        });
    }
    void TearDown() override {
        OnUi([this] {
            DestroyMenu(m_menu);
            DestroyWindow(m_target);
        });
        RequestExit();
    }
    // Tracks through the controller as the windows do, chooses the item `downs` presses of the down arrow reach and
    // gives what the call returned.
    int Choose(int index, int downs) {
        std::atomic<int> chosen{-1};
        Frame().GetUiThread().Post([&, index] {
            chosen = index < 0 ? Frame().TrackPopupMenu(m_menu, m_target, POINT{100, 100})
                               : Frame().TrackSubMenu(m_menu, index, m_target, POINT{100, 100});
        });
        EXPECT_TRUE(RunFor(*m_clock, 100));
        for (int press = 0; press < downs; ++press) {
            InjectKey(VK_DOWN, true);
            InjectKey(VK_DOWN, false);
        }
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return chosen != -1; }, 10000));
        return chosen;
    }

    HWND m_target = nullptr;
    HMENU m_menu = nullptr;
};

TEST_F(MainFrameTrackedMenuTest, AnotherWindowsMenuIsTrackedForItAndTheChoiceSentToIt) {
    EXPECT_EQ(Choose(-1, 2), static_cast<int>(kSecond));
    EXPECT_EQ(g_command, static_cast<int>(kSecond));
    EXPECT_GE(g_initPopups, 1) << "the target prepares its popup";
}

// The window draws the target's checked item with its check-mark image, but gives no item the images of its own
// commands.
TEST_F(MainFrameTrackedMenuTest, OnlyTheTargetsCheckedItemIsDrawnByTheWindow) {
    EXPECT_EQ(Choose(-1, 1), static_cast<int>(kFirst));
    const auto ownerDrawn = [this](UINT command) {
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE;
        EXPECT_TRUE(GetMenuItemInfo(m_menu, command, false, &info));
        return (info.fType & MFT_OWNERDRAW) != 0;
    };
    EXPECT_TRUE(ownerDrawn(kChecked));
    EXPECT_FALSE(ownerDrawn(kMainFrameTrackedMenuAvailable));
    EXPECT_FALSE(ownerDrawn(kFirst));
}

TEST_F(MainFrameTrackedMenuTest, ASubMenuByItsIndexIsTrackedAlone) {
    EXPECT_EQ(Choose(2, 1), static_cast<int>(kInner));
    EXPECT_EQ(g_command, static_cast<int>(kInner));
}

}  // namespace
}  // namespace test

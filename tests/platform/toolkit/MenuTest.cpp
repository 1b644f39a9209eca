#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace {

using namespace plat;

// The owner acts as the user each time the menu waits, and records the commands it is sent.
std::function<void(HWND popup)> g_act;
std::vector<WPARAM> g_commands;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && g_act) {
        auto act = std::move(g_act);
        g_act = nullptr;
        act(reinterpret_cast<HWND>(lParam));
        return 0;
    }
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void Press(UINT vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
}

class PopupMenu : public ::testing::Test {
protected:
    PopupMenu() {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.lpszClassName = L"MenuOwner";
        RegisterClass(&windowClass);
        m_owner = CreateWindowEx(0, L"MenuOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, 0, nullptr);
        m_menu = CreatePopupMenu();
        AppendMenu(m_menu, MF_STRING, 10, L"&Copy");
        AppendMenu(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m_menu, MF_STRING | MF_GRAYED, 11, L"C&lear");
        AppendMenu(m_menu, MF_STRING, 12, L"&Auto");
        g_commands.clear();
    }
    ~PopupMenu() override {
        DestroyMenu(m_menu);
        DestroyWindow(m_owner);
    }

    int Track(std::function<void(HWND)> act, UINT flags = 0) {
        g_act = std::move(act);
        const int result = TrackPopupMenu(m_menu, flags, 100, 100, 0, m_owner, nullptr);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
        return result;
    }

    HWND m_owner;
    HMENU m_menu;
};

TEST_F(PopupMenu, ItemsKeepTheirStates) {
    EXPECT_EQ(GetMenuItemCount(m_menu), 4);
    EXPECT_EQ(GetMenuItemID(m_menu, 2), 11u);
    EXPECT_EQ(GetMenuState(m_menu, 11, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m_menu, 11, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(m_menu, 11, MF_BYCOMMAND), 0u);
    EXPECT_EQ(CheckMenuItem(m_menu, 3, MF_BYPOSITION | MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuState(m_menu, 12, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(m_menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(CheckMenuItem(m_menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuString(m_menu, 12, MF_BYCOMMAND), L"&Auto");
}

TEST_F(PopupMenu, KeysChooseAnItemAndTheOwnerGetsItsCommand) {
    EXPECT_TRUE(Track([](HWND) {
        Press(VK_DOWN);
        Press(VK_DOWN);  // over the separator and the greyed item
        Press(VK_RETURN);
    }));
    EXPECT_EQ(g_commands, std::vector<WPARAM>{12});
    EXPECT_EQ(Track([](HWND) { Press('C'); }, TPM_RETURNCMD), 10);  // a mnemonic; returned, not sent
    EXPECT_EQ(g_commands, std::vector<WPARAM>{12});
    EXPECT_FALSE(Track([](HWND) { Press(VK_ESCAPE); }));
    EXPECT_FALSE(Track([](HWND) {
        Press('L');
        Press(VK_ESCAPE);
    }));  // a greyed item's mnemonic does nothing
    EXPECT_EQ(g_commands, std::vector<WPARAM>{12});
}

TEST_F(PopupMenu, TheMouseChoosesAnItemOrDismissesTheMenu) {
    const auto clickItem = [](int index) {
        return [index](HWND popup) {
            RECT rect;
            GetWindowRect(popup, &rect);
            const LONG itemHeight = (rect.bottom - rect.top) / 4;  // roughly; the separator is thinner
            const POINT point{rect.left + 10, rect.top + 2 + index * itemHeight + itemHeight / 2};
            InjectMouse(WM_LBUTTONDOWN, point);
            InjectMouse(WM_LBUTTONUP, point);
        };
    };
    EXPECT_EQ(Track(clickItem(0), TPM_RETURNCMD), 10);
    EXPECT_EQ(Track(
                  [](HWND) {
                      InjectMouse(WM_LBUTTONDOWN, {390, 390});
                      InjectMouse(WM_LBUTTONUP, {390, 390});
                  },
                  TPM_RETURNCMD),
              0);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

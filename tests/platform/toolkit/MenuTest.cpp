#include <gtest/gtest.h>

#include <algorithm>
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

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent&) const = default;
};

// The owner acts as the user each time the menu waits, and records the commands and menu messages it is sent.
std::function<void(HWND popup)> g_act;
std::vector<WPARAM> g_commands;
std::vector<Sent> g_sent;
std::function<void(HMENU)> g_onInit;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && g_act) {
        auto act = std::move(g_act);
        g_act = nullptr;
        act(reinterpret_cast<HWND>(lParam));
        return 0;
    }
    if (message == WM_INITMENUPOPUP && g_onInit) {
        g_onInit(reinterpret_cast<HMENU>(wParam));
    }
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
    }
    if (message == WM_COMMAND || message == WM_MENUCOMMAND || message == WM_INITMENUPOPUP || message == WM_MENUSELECT) {
        g_sent.push_back({message, wParam, lParam});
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
        g_sent.clear();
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

    // Adds "&More" (Zoom 20, Pan 21) as the last item, at position 4.
    HMENU AddSubmenu() {
        HMENU submenu = CreatePopupMenu();
        AppendMenu(submenu, MF_STRING, 20, L"&Zoom");
        AppendMenu(submenu, MF_STRING, 21, L"&Pan");
        AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), L"&More");
        return submenu;
    }

    HWND m_owner;
    HMENU m_menu;
};

Sent Selected(UINT_PTR idOrPosition, UINT flags, HMENU menu) {
    return {WM_MENUSELECT, MAKEWPARAM(static_cast<int>(idOrPosition), static_cast<int>(flags | MF_HILITE)),
            reinterpret_cast<LPARAM>(menu)};
}

Sent Opened(HMENU menu, int position) {
    return {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0)};
}

const Sent kClosed{WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0};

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

TEST_F(PopupMenu, KeysOpenASubmenuAndTheOwnerIsToldInOrder) {
    HMENU submenu = AddSubmenu();
    EXPECT_TRUE(Track([](HWND) {
        Press('M');  // opens the submenu with its first item selected
        Press(VK_DOWN);
        Press(VK_RETURN);
    }));
    const std::vector<Sent> expected{Opened(m_menu, 0),        Selected(4, MF_POPUP, m_menu), Opened(submenu, 4),
                                     Selected(20, 0, submenu), Selected(21, 0, submenu),      kClosed,
                                     {WM_COMMAND, 21, 0}};
    EXPECT_EQ(g_sent, expected);
}

TEST_F(PopupMenu, ArrowsAndEscapeOpenAndCloseOneSubmenuAtATime) {
    AddSubmenu();
    EXPECT_EQ(Track(
                  [](HWND) {
                      Press(VK_UP);     // from nothing to the last item, "More"
                      Press(VK_RIGHT);  // opens it at "Zoom"
                      Press(VK_LEFT);   // back to "More"
                      Press(VK_RETURN);
                      Press(VK_DOWN);  // "Pan"
                      Press(VK_RETURN);
                  },
                  TPM_RETURNCMD),
              21);
    EXPECT_EQ(Track(
                  [](HWND) {
                      Press(VK_UP);
                      Press(VK_RIGHT);
                      Press(VK_ESCAPE);  // closes the submenu only
                      Press(VK_UP);      // "Auto" in the menu itself
                      Press(VK_RETURN);
                  },
                  TPM_RETURNCMD),
              12);
    EXPECT_TRUE(g_commands.empty());  // TPM_RETURNCMD sends no command
}

TEST_F(PopupMenu, HoverOpensASubmenuAndAClickInItChooses) {
    HMENU submenu = AddSubmenu();
    EXPECT_TRUE(Track([](HWND popup) {
        RECT rect;
        GetWindowRect(popup, &rect);
        // The bottom of "More", which its submenu's first item "Zoom" faces on the right.
        InjectMouse(WM_MOUSEMOVE, {rect.left + 10, rect.bottom - 3});
        const POINT zoom{rect.right + 10, rect.bottom - 3};
        InjectMouse(WM_MOUSEMOVE, zoom);
        InjectMouse(WM_LBUTTONDOWN, zoom);
        InjectMouse(WM_LBUTTONUP, zoom);
    }));
    EXPECT_EQ(g_commands, std::vector<WPARAM>{20});
    EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), Opened(submenu, 4)), g_sent.end());
}

TEST_F(PopupMenu, NotifyByPositionSendsMenuCommandWithThePosition) {
    HMENU submenu = AddSubmenu();
    MENUINFO info;
    info.fMask = MIM_STYLE | MIM_APPLYTOSUBMENUS;
    info.dwStyle = MNS_NOTIFYBYPOS;
    ASSERT_TRUE(SetMenuInfo(m_menu, &info));
    MENUINFO read;
    read.fMask = MIM_STYLE;
    ASSERT_TRUE(GetMenuInfo(submenu, &read));
    EXPECT_EQ(read.dwStyle, MNS_NOTIFYBYPOS);
    const auto choosePan = [](HWND) {
        Press('M');
        Press('P');
    };
    EXPECT_TRUE(Track(choosePan));
    EXPECT_EQ(g_sent.back(), (Sent{WM_MENUCOMMAND, 1, reinterpret_cast<LPARAM>(submenu)}));
    EXPECT_TRUE(g_commands.empty());
    g_sent.clear();
    EXPECT_EQ(Track(choosePan, TPM_RETURNCMD), 21);  // the command, and nothing posted
    EXPECT_EQ(g_sent.back(), kClosed);
}

TEST_F(PopupMenu, CancelModeDismissesTheMenu) {
    AddSubmenu();
    EXPECT_FALSE(Track([](HWND popup) {
        Press('M');
        SendMessage(popup, WM_CANCELMODE, 0, 0);
    }));
    EXPECT_EQ(g_sent.back(), kClosed);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PopupMenu, TheOwnerMayChangeItemsBeforeTheyShow) {
    g_onInit = [](HMENU menu) { EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_GRAYED); };
    EXPECT_EQ(Track(
                  [](HWND) {
                      Press('A');  // greyed on WM_INITMENUPOPUP: nothing
                      Press(VK_ESCAPE);
                  },
                  TPM_RETURNCMD),
              0);
    g_onInit = nullptr;
    EXPECT_EQ(GetMenuState(m_menu, 12, MF_BYCOMMAND), MF_GRAYED);
}

}  // namespace

/*
 * The menu bar is operated by keyboard and mouse, and the tests compare its open and hot titles
 * with what its parent window was told. Key presses reach the bar through the message filter,
 * which offers it each message first, while the focus stays on the parent. The parent's window
 * procedure writes into globals, which the fixture clears before every test. The bar lives on the
 * harness's UI thread, so its state is read through OnUi.
 */
#include "ui/shell/menus/CCommandBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/shell/frame/MainFrameCommandIds.h"
#include "ui/shell/menus/MainMenu.h"

namespace test {
namespace {

using namespace plat;
using namespace shell;

// What the bar's parent is told: the commands chosen, the popups opened, the popup window shown last.
std::vector<WPARAM> g_commands;
std::vector<HMENU> g_opened;
HWND g_popup = nullptr;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // For a menu command the high word of wParam is 0, so the whole value can be compared
            // with the command's id.
            g_commands.push_back(wParam);
            return 0;
        case WM_INITMENUPOPUP:
            g_opened.push_back(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_ENTERIDLE:
            // While a menu waits for input, lParam is the handle of the popup's window. It is not
            // cleared when the popup closes, so it names the last one shown.
            g_popup = reinterpret_cast<HWND>(lParam);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class CommandBarTest : public ::testing::Test {
protected:
    CommandBarTest() {
        // The window procedure is a free function without access to the fixture, so its records
        // are global and would otherwise carry over from the test before.
        g_commands.clear();
        g_opened.clear();
        g_popup = nullptr;
        m_parent = m_ui.Create([this] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = ParentProc;
            windowClass.lpszClassName = L"CommandBarParent";
            RegisterClass(&windowClass);
            const HWND parent = CreateWindowEx(0, L"CommandBarParent", L"", WS_POPUP | WS_VISIBLE, 50, 40, 400, 300,
                                               nullptr, 0, nullptr);
            m_bar.Create(parent, 1);
            m_bar.AttachMenu(LoadMainMenu(m_client, {true, true}));
            // The bar is made as wide as its parent, 400, with the height it asks for itself.
            SetWindowPos(m_bar.GetHwnd(), nullptr, 0, 0, 400, m_bar.GetHeight(), SWP_NOZORDER);
            return parent;
        });
        m_ui.SetMessageFilter([this](MSG& message) { return m_bar.PreTranslateMessage(message); });
        m_ui.Focus(m_parent);
    }
    ~CommandBarTest() override {
        // The filter refers to this fixture, so it is removed before anything is taken down.
        m_ui.SetMessageFilter(nullptr);
        // The bar is declared after the harness and is destroyed before it, so its window has to
        // go here while the bar object still exists.
        m_ui.OnUi([this] { DestroyWindow(m_bar.GetHwnd()); });
    }
    int Open() {
        return m_ui.OnUi([this] { return m_bar.GetOpenIndex(); });
    }
    // The index is a position in the bar, and the handle is the one WM_INITMENUPOPUP reports.
    HMENU Popup(int index) { return GetSubMenu(m_bar.GetMenu(), index); }

    RecordingClient m_client;
    UiHarness m_ui;
    CCommandBar m_bar;
    HWND m_parent = nullptr;
};

TEST_F(CommandBarTest, AltWithAMnemonicOpensItsPopupRightMovesToTheNextAndEnterChooses) {
    m_ui.Press('S', VK_MENU);
    EXPECT_EQ(Open(), kStatusMenuPopup);
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(Open(), kViewMenuPopup);
    // No arrow down comes before Enter, so the choice falls on the item already selected when the
    // popup opened by key.
    m_ui.Press(VK_RETURN);
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(g_opened, (std::vector<HMENU>{Popup(kStatusMenuPopup), Popup(kViewMenuPopup)}));
    EXPECT_EQ(g_commands, std::vector<WPARAM>{kCommandHistory});
}

TEST_F(CommandBarTest, AltAloneOrF10MakesTheFirstTitleHotWhoseArrowsMoveAndDownOpens) {
    // Both keys run on the same bar, so each round has to leave it with nothing open and nothing
    // hot for the next.
    for (const UINT key : {VK_MENU, VK_F10}) {
        SCOPED_TRACE(key);
        m_ui.Press(key);
        EXPECT_EQ(m_ui.OnUi([this] { return m_bar.GetHotIndex(); }), 0);
        // Left from title 0 wraps round to the last one, Help.
        m_ui.Press(VK_LEFT);
        EXPECT_EQ(m_ui.OnUi([this] { return m_bar.GetHotIndex(); }), kHelpMenuPopup);
        m_ui.Press(VK_DOWN);
        EXPECT_EQ(Open(), kHelpMenuPopup);
        // A single Escape closes the popup and also ends the hot state, instead of falling back to
        // the title.
        m_ui.Press(VK_ESCAPE);
        EXPECT_EQ(Open(), -1);
        EXPECT_EQ(m_ui.OnUi([this] { return m_bar.GetHotIndex(); }), -1);
    }
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(CommandBarTest, AClickOnATitleOpensItsPopupBelowTheTitle) {
    const RECT title = m_ui.OnUi([this] { return m_bar.GetTitleRect(kToolsMenuPopup); });
    m_ui.Click(m_bar.GetHwnd(), POINT{(title.left + title.right) / 2, (title.top + title.bottom) / 2});
    EXPECT_EQ(Open(), kToolsMenuPopup);
    ASSERT_TRUE(g_popup);
    const RECT shown = m_ui.OnUi([] {
        RECT rect;
        GetWindowRect(g_popup, &rect);
        return rect;
    });
    // The title's rectangle is relative to the bar, while GetWindowRect reports screen
    // coordinates, so its lower left corner is converted before the two are compared.
    const POINT below = m_ui.OnUi([this, title] {
        POINT point{title.left, title.bottom};
        ClientToScreen(m_bar.GetHwnd(), &point);
        return point;
    });
    EXPECT_EQ(shown.left, below.x);
    EXPECT_EQ(shown.top, below.y);
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Open(), -1);
    EXPECT_TRUE(g_commands.empty());
}

}  // namespace
}  // namespace test

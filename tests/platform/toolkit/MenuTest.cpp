/*
 * Drives popup menus, from building and changing their items to the modal loop that tracks them.
 * Track stores an action, and OwnerProc runs it when the menu's loop reports idleness with
 * WM_ENTERIDLE; the action injects keys or mouse input, which that same loop then handles.
 * OwnerProc also records commands, menu messages and drawing requests in globals that the fixture
 * clears before each test. One idle moment uses up the action, so a test that needs a second step
 * stores a new one from inside the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/kernel/Thread.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MessageFilter.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ReferenceImage.h"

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
std::vector<DRAWITEMSTRUCT> g_drawn;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && g_act) {
        // Moved out and cleared before the call, so that the action may store a follow-up in g_act
        // for the next idle moment. Clearing it afterwards would wipe that follow-up out.
        auto act = std::move(g_act);
        g_act = nullptr;
        act(reinterpret_cast<HWND>(lParam));
        return 0;
    }
    // There is no return here, so the message goes on to be recorded below.
    if (message == WM_INITMENUPOPUP && g_onInit) {
        g_onInit(reinterpret_cast<HMENU>(wParam));
    }
    if (message == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Item data of 10 and 20 gives widths of 60 and 70, which lets a test tell whose width the
        // menu takes.
        measure->itemWidth = 50 + static_cast<UINT>(measure->itemData);
        measure->itemHeight = 30;
        return 1;
    }
    if (message == WM_DRAWITEM) {
        // The structure is copied, since the pointer is good only while the message is being
        // handled.
        g_drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return 1;
    }
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
    }
    // A command lands in both lists: g_commands keeps its bare wParam, and g_sent keeps its place
    // among the menu messages.
    if (message == WM_COMMAND || message == WM_MENUCOMMAND || message == WM_INITMENUPOPUP || message == WM_MENUSELECT) {
        g_sent.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Injects a whole keystroke, down and then up. A letter is passed as its capital, which is also
// its virtual key code.
void Press(UINT vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
}

// Gives each test a visible owner and a menu of four entries: "Copy" (10) at position 0, a
// separator at 1, the greyed "Clear" (11) at 2 and "Auto" (12) at 3. The tests count on these
// positions and commands, so a change here reaches nearly all of them.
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
        g_drawn.clear();
    }
    ~PopupMenu() override {
        DestroyMenu(m_menu);
        DestroyWindow(m_owner);
    }

    // Shows the menu with the action armed and blocks until the menu is gone. With TPM_RETURNCMD
    // the result is the chosen command, or 0 for none; without it the result is nonzero when an
    // item was chosen and 0 when the menu was dismissed.
    int Track(std::function<void(HWND)> act, UINT flags = 0) {
        g_act = std::move(act);
        const int result = TrackPopupMenu(m_menu, flags, 100, 100, 0, m_owner, nullptr);
        MSG msg;
        // The menu posts its command instead of sending it, so the queue must be emptied here
        // before a test can find the command in g_commands or g_sent.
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
        // From here on the submenu belongs to m_menu and is destroyed with it. Tests use the
        // returned handle to look at it and must not destroy it themselves.
        AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), L"&More");
        return submenu;
    }

    HWND m_owner;
    HMENU m_menu;
};

// Builds the WM_MENUSELECT expected when an item is highlighted. The low word is the command of a
// plain item but the position of one that opens a submenu, so "Zoom" appears as 20 and "More" as 4
// with MF_POPUP.
Sent Selected(UINT_PTR idOrPosition, UINT flags, HMENU menu) {
    return {WM_MENUSELECT, MAKEWPARAM(static_cast<int>(idOrPosition), static_cast<int>(flags | MF_HILITE)),
            reinterpret_cast<LPARAM>(menu)};
}

// The position is that of the item the menu opens from. The tracked menu opens from no item and is
// expected with 0.
Sent Opened(HMENU menu, int position) {
    return {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0)};
}

// Flags of 0xFFFF together with a null menu are how WM_MENUSELECT reports that the menu has
// closed.
const Sent kClosed{WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0};

TEST_F(PopupMenu, ItemsKeepTheirStates) {
    EXPECT_EQ(GetMenuItemCount(m_menu), 4);
    EXPECT_EQ(GetMenuItemID(m_menu, 2), 11u);
    EXPECT_EQ(GetMenuState(m_menu, 11, MF_BYCOMMAND), MF_GRAYED);
    // EnableMenuItem and CheckMenuItem return the state from before the change: MF_GRAYED for the
    // greyed item here, and 0 for the unchecked one below.
    EXPECT_EQ(EnableMenuItem(m_menu, 11, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(m_menu, 11, MF_BYCOMMAND), 0u);
    EXPECT_EQ(CheckMenuItem(m_menu, 3, MF_BYPOSITION | MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuState(m_menu, 12, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(m_menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    // No item has command 99. The answer is -1 because 0 is a valid earlier state.
    EXPECT_EQ(CheckMenuItem(m_menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuString(m_menu, 12, MF_BYCOMMAND), L"&Auto");
}

TEST_F(PopupMenu, AnItemInsertedByPositionGoesBeforeThatItemOrLast) {
    EXPECT_TRUE(InsertMenu(m_menu, 0, MF_BYPOSITION | MF_STRING, 30, L"First"));
    // Position 99 lies past the end, so the item becomes the last one, at position 5 of six.
    EXPECT_TRUE(InsertMenu(m_menu, 99, MF_BYPOSITION | MF_GRAYED, 31, L"Last"));
    // Without MF_BYPOSITION the call is refused, and the count below stays at six.
    EXPECT_FALSE(InsertMenu(m_menu, 0, MF_BYCOMMAND, 32, L"By command"));
    ASSERT_EQ(GetMenuItemCount(m_menu), 6);
    EXPECT_EQ(GetMenuItemID(m_menu, 0), 30u);
    EXPECT_EQ(GetMenuString(m_menu, 0, MF_BYPOSITION), L"First");
    // "Clear" has moved from position 2 to 3 behind the item inserted at the front.
    EXPECT_EQ(GetMenuItemID(m_menu, 3), 11u);
    EXPECT_EQ(GetMenuItemID(m_menu, 5), 31u);
    EXPECT_EQ(GetMenuState(m_menu, 31, MF_BYCOMMAND), MF_GRAYED);
}

// By command the item is found in a submenu too; a deleted submenu goes with its item.
TEST_F(PopupMenu, DeletingTakesTheItemOutWhereverItStandsAndASubmenuWithIt) {
    const HMENU submenu = AddSubmenu();
    const int count = GetMenuItemCount(m_menu);
    EXPECT_TRUE(DeleteMenu(m_menu, 21, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(submenu), 1);
    EXPECT_FALSE(DeleteMenu(m_menu, 21, MF_BYCOMMAND)) << "gone";
    EXPECT_TRUE(DeleteMenu(m_menu, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m_menu), count - 1);
    // The count was 5 at the start. With "Copy" gone, "More" has moved from position 4 to 3, which
    // is count - 2.
    EXPECT_TRUE(DeleteMenu(m_menu, static_cast<UINT>(count - 2), MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(submenu));
    EXPECT_EQ(GetMenuItemCount(m_menu), count - 2);
}

TEST_F(PopupMenu, ItemInfoByCommandOrPosition) {
    HMENU submenu = AddSubmenu();
    MENUITEMINFO info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    ASSERT_TRUE(GetMenuItemInfo(m_menu, 4, true, &info));
    EXPECT_EQ(info.hSubMenu, submenu);
    EXPECT_EQ(info.cch, 5u);  // no buffer: only the length of "&More"
    wchar_t text[4];
    info.dwTypeData = text;
    // On the way in, cch is the buffer's size including the null; on the way out it is the length
    // copied. Here 4 goes in and 3 comes back for "&Pa".
    info.cch = 4;
    ASSERT_TRUE(GetMenuItemInfo(submenu, 21, false, &info));  // found through the menu too
    EXPECT_EQ(std::wstring(text), L"&Pa");                    // cut to fit, with its null
    EXPECT_EQ(info.cch, 3u);
    EXPECT_EQ(info.wID, 21u);

    MENUITEMINFO change;
    change.fMask = MIIM_STRING | MIIM_STATE | MIIM_DATA;
    change.dwTypeData = const_cast<wchar_t*>(L"&Pan left");
    change.fState = MFS_CHECKED | MFS_GRAYED;
    change.dwItemData = 7;
    // The change is made through the top menu by command, then read back from the submenu by
    // position, to show that both ways reach the same item.
    ASSERT_TRUE(SetMenuItemInfo(m_menu, 21, false, &change));
    EXPECT_EQ(GetMenuString(submenu, 1, MF_BYPOSITION), L"&Pan left");
    // MFS_GRAYED stands for greyed and disabled together, so both bits come back, while an item
    // appended with MF_GRAYED reads as MF_GRAYED alone.
    EXPECT_EQ(GetMenuState(m_menu, 21, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED | MF_DISABLED);
    MENUITEMINFO data;
    data.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfo(submenu, 1, true, &data));
    EXPECT_EQ(data.dwItemData, 7u);
    EXPECT_FALSE(GetMenuItemInfo(m_menu, 99, false, &data));
}

TEST_F(PopupMenu, RadioChecksOneItemOfARange) {
    HMENU submenu = AddSubmenu();
    ASSERT_TRUE(CheckMenuRadioItem(submenu, 20, 21, 21, MF_BYCOMMAND));
    // The call before checked 21, so this one has to take that check off again. Item 21 keeps its
    // radio type, which is why it still reads MFT_RADIOCHECK without MF_CHECKED.
    ASSERT_TRUE(CheckMenuRadioItem(submenu, 0, 1, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(submenu, 20, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(submenu, 21, MF_BYCOMMAND), MFT_RADIOCHECK);
    EXPECT_FALSE(CheckMenuRadioItem(submenu, 0, 1, 3, MF_BYPOSITION));   // outside the range
    EXPECT_FALSE(CheckMenuRadioItem(m_menu, 10, 21, 10, MF_BYCOMMAND));  // not one menu
}

TEST_F(PopupMenu, KeysChooseAnItemAndTheOwnerGetsItsCommand) {
    EXPECT_TRUE(Track([](HWND) {
        Press(VK_DOWN);
        Press(VK_DOWN);  // over the separator and the greyed item
        Press(VK_RETURN);
    }));
    EXPECT_EQ(g_commands, std::vector<WPARAM>{12});
    EXPECT_EQ(Track([](HWND) { Press('C'); }, TPM_RETURNCMD), 10);  // a mnemonic; returned, not sent
    // Still only the 12 from the first run, so the returned command did not reach the owner as
    // well.
    EXPECT_EQ(g_commands, std::vector<WPARAM>{12});
    EXPECT_FALSE(Track([](HWND) { Press(VK_ESCAPE); }));
    EXPECT_FALSE(Track([](HWND) {
        // The menu stays open after this key, so the Escape that follows is what ends the loop.
        Press('L');
        Press(VK_ESCAPE);
    }));  // a greyed item's mnemonic does nothing
    EXPECT_EQ(g_commands, std::vector<WPARAM>{12});
}

TEST_F(PopupMenu, TheMouseChoosesAnItemOrDismissesTheMenu) {
    // Makes an action that clicks in the chosen quarter of the popup. The index is captured by
    // value, because the action runs after this call has returned.
    const auto clickItem = [](int index) {
        return [index](HWND popup) {
            RECT rect;
            GetWindowRect(popup, &rect);
            const LONG itemHeight = (rect.bottom - rect.top) / 4;  // roughly; the separator is thinner
            // As the separator is thinner than a quarter of the popup, the real items are taller
            // than one, and the point for index 0 falls inside "Copy".
            const POINT point{rect.left + 10, rect.top + 2 + index * itemHeight + itemHeight / 2};
            InjectMouse(WM_LBUTTONDOWN, point);
            InjectMouse(WM_LBUTTONUP, point);
        };
    };
    EXPECT_EQ(Track(clickItem(0), TPM_RETURNCMD), 10);
    EXPECT_EQ(Track(
                  [](HWND) {
                      // The point is over the owner but away from the popup, so the press
                      // dismisses the menu and no command is returned.
                      InjectMouse(WM_LBUTTONDOWN, {390, 390});
                      InjectMouse(WM_LBUTTONUP, {390, 390});
                  },
                  TPM_RETURNCMD),
              0);
    // The mouse is captured while the menu is tracked, and the capture must be released by the
    // time the call returns.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PopupMenu, KeysOpenASubmenuAndTheOwnerIsToldInOrder) {
    HMENU submenu = AddSubmenu();
    EXPECT_TRUE(Track([](HWND) {
        Press('M');  // opens the submenu with its first item selected
        Press(VK_DOWN);
        Press(VK_RETURN);
    }));
    // WM_COMMAND comes last, after the closing message, because it is posted and only reaches the
    // owner in Track's own message loop.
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
                      // Return on an item with a submenu opens it at the first item instead of
                      // choosing anything, so the Down that follows moves from "Zoom" to "Pan".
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
        // The submenu's rectangle is not asked for. The point relies on the submenu opening at the
        // popup's right edge with its first row level with "More".
        const POINT zoom{rect.right + 10, rect.bottom - 3};
        InjectMouse(WM_MOUSEMOVE, zoom);
        InjectMouse(WM_LBUTTONDOWN, zoom);
        InjectMouse(WM_LBUTTONUP, zoom);
    }));
    EXPECT_EQ(g_commands, std::vector<WPARAM>{20});
    // Only the opening is looked for, as the test leaves open how many selection messages the
    // mouse moves cause.
    EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), Opened(submenu, 4)), g_sent.end());
}

TEST_F(PopupMenu, NotifyByPositionSendsMenuCommandWithThePosition) {
    HMENU submenu = AddSubmenu();
    MENUINFO info;
    // MIM_APPLYTOSUBMENUS carries the style down to the submenu, which is why AddSubmenu comes
    // first and the style is read back from the submenu.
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
    // wParam is the item's position within its own menu, so "Pan" arrives as 1 and not as 21, and
    // lParam says which menu that is.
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
        // Sent to the first popup while its submenu is open, this ends the whole tracking, where
        // Escape would close only the submenu.
        SendMessage(popup, WM_CANCELMODE, 0, 0);
    }));
    EXPECT_EQ(g_sent.back(), kClosed);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The menu's loop offers each message to the thread's filters, the last installed first: one taken is dropped, one
// passed on with CallNextHookEx reaches the filter before; EndMenu from a filter dismisses the menu.
std::vector<int> g_filtered;
// The handles are globals because a filter is a plain function with no state of its own, and
// OuterFilter needs its handle for CallNextHookEx.
HHOOK g_inner = nullptr;
HHOOK g_outer = nullptr;

// Takes the Escape key-down of a menu loop, logs 1 and ends the menu. Returning 0 leaves any other
// message to the loop.
LRESULT InnerFilter(int code, WPARAM, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == static_cast<int>(MSGF_MENU) && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        g_filtered.push_back(1);
        EndMenu();
        return 1;
    }
    return 0;
}

// Takes the Down key-down and logs 2. Everything else, Escape included, goes on to the filter
// installed before, whose answer is returned as this filter's own.
LRESULT OuterFilter(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == static_cast<int>(MSGF_MENU) && msg->message == WM_KEYDOWN && msg->wParam == VK_DOWN) {
        g_filtered.push_back(2);
        return 1;
    }
    return CallNextHookEx(g_outer, code, wParam, lParam);
}

TEST_F(PopupMenu, TheThreadsFiltersSeeTheLoopsMessagesFirstAndMayTakeThemOrEndTheMenu) {
    g_inner = SetWindowsHookEx(WH_MSGFILTER, InnerFilter, nullptr, GetCurrentThreadId());
    g_outer = SetWindowsHookEx(WH_MSGFILTER, OuterFilter, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_inner && g_outer);
    // A thread number other than the caller's is refused with a null handle.
    EXPECT_EQ(SetWindowsHookEx(WH_MSGFILTER, OuterFilter, nullptr, GetCurrentThreadId() + 1), nullptr);
    EXPECT_EQ(Track(
                  [](HWND) {
                      Press(VK_DOWN);  // taken: the first item stays selected
                      Press(VK_DOWN);
                      Press(VK_ESCAPE);  // passed on to the inner filter, which ends the menu
                  },
                  TPM_RETURNCMD),
              0);
    // Two Downs log 2 each and Escape logs 1. The key-ups match neither filter's test and add
    // nothing.
    EXPECT_EQ(g_filtered, (std::vector<int>{2, 2, 1}));
    EXPECT_FALSE(EndMenu()) << "no menu is tracked";
    EXPECT_TRUE(UnhookWindowsHookEx(g_outer));
    EXPECT_FALSE(UnhookWindowsHookEx(g_outer));
    EXPECT_EQ(Track(
                  [](HWND) {
                      // With the outer filter removed, Down selects "Copy" and Return chooses it.
                      // The inner filter is still installed but takes only Escape.
                      Press(VK_DOWN);
                      Press(VK_RETURN);
                  },
                  TPM_RETURNCMD),
              10)
        << "the down key reaches the menu";
    EXPECT_TRUE(UnhookWindowsHookEx(g_inner));
}

TEST_F(PopupMenu, TheOwnerMayChangeItemsBeforeTheyShow) {
    // Greys "Auto" just before the menu opens, so its mnemonic in the action below must find it
    // greyed.
    g_onInit = [](HMENU menu) { EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_GRAYED); };
    EXPECT_EQ(Track(
                  [](HWND) {
                      Press('A');  // greyed on WM_INITMENUPOPUP: nothing
                      Press(VK_ESCAPE);
                  },
                  TPM_RETURNCMD),
              0);
    // The fixture does not clear this global, so without the reset later tests would have the item
    // greyed too.
    g_onInit = nullptr;
    EXPECT_EQ(GetMenuState(m_menu, 12, MF_BYCOMMAND), MF_GRAYED);
}

TEST_F(PopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    HMENU menu = CreatePopupMenu();
    // For an owner-drawn item the last argument is a number for the owner and not a text. It comes
    // back as itemData when the item is measured and drawn.
    AppendMenu(menu, MF_OWNERDRAW, 30, reinterpret_cast<const wchar_t*>(UINT_PTR{10}));
    AppendMenu(menu, MF_OWNERDRAW | MF_CHECKED, 31, reinterpret_cast<const wchar_t*>(UINT_PTR{20}));
    RECT client{};
    g_act = [&](HWND popup) {
        GetClientRect(popup, &client);
        Press(VK_DOWN);
        // The injected Down is handled only after this action has returned, so the painting waits
        // for the next idle moment, when the first item is selected.
        g_act = [](HWND popup) {  // once the key is handled
            // Drops what was drawn when the menu opened, so that the two entries counted below
            // come from RenderWindow.
            g_drawn.clear();
            const std::unique_ptr<BitmapObject> painted(RenderWindow(popup));
            Press(VK_ESCAPE);
        };
    };
    // TrackPopupMenu is called directly, because Track shows only m_menu.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, m_owner, nullptr), 0);
    // The widths are 50 + 10 and 50 + 20, so the client area is 70 wide, and two rows of 30 make
    // it 60 high.
    EXPECT_EQ(client, (RECT{0, 0, 70, 60}));  // the widest and the heights the owner gave
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_EQ(g_drawn[0].CtlType, ODT_MENU);
    EXPECT_EQ(g_drawn[0].itemData, 10u);
    EXPECT_EQ(g_drawn[0].itemState, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(g_drawn[1].itemID, 31u);
    EXPECT_EQ(g_drawn[1].itemState, static_cast<UINT>(ODS_CHECKED));
    EXPECT_EQ(g_drawn[1].rcItem, (RECT{0, 30, 70, 60}));
    DestroyMenu(menu);
}

TEST_F(PopupMenu, APopupMenuRendersAsItsReference) {
    AddSubmenu();
    // Puts a radio mark on "Auto" and, on the next line, a plain check on "Copy", so the picture
    // covers both marks.
    CheckMenuRadioItem(m_menu, 3, 3, 3, MF_BYPOSITION);
    CheckMenuItem(m_menu, 10, MF_BYCOMMAND | MF_CHECKED);
    // Declared outside the action, because the image is compared after the menu's window is gone.
    std::unique_ptr<BitmapObject> rendering;
    EXPECT_EQ(Track(
                  [&](HWND) {
                      Press(VK_DOWN);
                      g_act = [&](HWND popup) {  // once the key is handled
                          rendering.reset(RenderWindow(popup));
                          Press(VK_ESCAPE);
                      };
                  },
                  TPM_RETURNCMD),
              0);
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_REFERENCES "/popup-menu.png"));
}

}  // namespace

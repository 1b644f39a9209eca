/*
 * Draws a menu's top level as a row of titles and runs the popups below them. A click, a mnemonic
 * or a key in keyboard mode leads to OpenPopup, which tracks popups one after another. During
 * tracking the menu runs its own message loop, so a message filter hook watches for moves to
 * another title, sets m_next and ends the current popup. Outside it the parent's loop must offer
 * its messages to PreTranslateMessage, which handles Alt, F10 and the mnemonics. m_hot is the
 * title lit in keyboard mode and m_open the one whose popup is showing, -1 for none.
 */
#include "ui/shell/menus/CCommandBar.h"

#include <algorithm>
#include <cwctype>

#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Thread.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MessageFilter.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"

using namespace plat;

namespace {

constexpr const wchar_t* kClassName = L"TalvikCommandBar";
constexpr LONG kTitlePadding = 7;
constexpr LONG kBarPadding = 4;
// The flags word of a WM_MENUSELECT that, with a null menu, tells that the menu has closed.
constexpr WORD kMenuClosed = 0xFFFF;

// The bar whose popup this thread runs, for the menu loop's filter.
thread_local CCommandBar* t_trackingBar = nullptr;

// Gives the text as it is seen, for measuring: "&File" becomes "File" and "A && B" becomes "A &
// B". An ampersand at the very end stays.
std::wstring WithoutPrefixes(const std::wstring& text) {
    std::wstring plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

bool IsKeyDown(const MSG& message) {
    return message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
}

// The message may belong to another window than the bar, so the point goes through that window to
// the screen, and the caller brings it into the bar's coordinates.
POINT ScreenPointOf(const MSG& message) {
    POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    ClientToScreen(message.hwnd, &point);
    return point;
}

}  // namespace

// The bar owns the attached menu and the font Paint made, so both go with it.
CCommandBar::~CCommandBar() {
    if (m_menu) {
        DestroyMenu(m_menu);
    }
    if (m_font) {
        DeleteFont(m_font);
    }
}

// Starts with an empty rectangle, so nothing of the bar is seen until it is given a size.
HWND CCommandBar::Create(HWND parent, UINT id) {
    RegisterKitClass(kClassName, 0, nullptr, nullptr);
    return CreateKitWindow(kClassName, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{}, parent,
                           id);
}

// Takes over the menu and destroys the one before. Attaching the same menu again is allowed and
// lays the titles out anew, as needed after its texts change. Null leaves the bar without titles.
void CCommandBar::AttachMenu(HMENU menu) {
    if (m_menu && m_menu != menu) {
        DestroyMenu(m_menu);
    }
    m_menu = menu;
    m_hot = -1;
    LayOut();
    if (GetHwnd()) {
        InvalidateRect(GetHwnd(), nullptr, true);
    }
}

// A font 16 high gives 16 + 2 * 4 = 24.
int CCommandBar::GetHeight() const {
    return static_cast<int>(MeasureFont(MessageFont()).tmHeight) + 2 * kBarPadding;
}

RECT CCommandBar::GetTitleRect(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_titles.size() ? m_titles[static_cast<std::size_t>(index)]
                                                                           : RECT{};
}

// Puts the titles side by side with padding on both sides of each text. Texts 30 and 50 wide give
// titles from 0 to 44 and from 44 to 108. A title's index is its position in the menu, which the
// painting, the hit test and the popups all rely on.
void CCommandBar::LayOut() {
    m_titles.clear();
    const LOGFONT font = MessageFont();
    LONG x = 0;
    for (int i = 0; m_menu && i < GetMenuItemCount(m_menu); ++i) {
        const LONG width = MeasureText(font, WithoutPrefixes(GetMenuString(m_menu, i, MF_BYPOSITION))).cx;
        m_titles.push_back(RECT{x, 0, x + width + 2 * kTitlePadding, GetHeight()});
        x = m_titles.back().right;
    }
}

int CCommandBar::TitleAt(POINT client) const {
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        if (PtInRect(&m_titles[i], client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CCommandBar::TitleWithMnemonic(wchar_t letter) const {
    const auto wanted = std::towlower(static_cast<wint_t>(letter));
    for (int i = 0; m_menu && i < GetMenuItemCount(m_menu); ++i) {
        const std::wstring text = GetMenuString(m_menu, i, MF_BYPOSITION);
        const auto at = text.find(L'&');
        // Looks at the letter after the first ampersand, in either case, so both f and F find
        // "&File".
        if (at != std::wstring::npos && at + 1 < text.size() &&
            std::towlower(static_cast<wint_t>(text[at + 1])) == wanted) {
            return i;
        }
    }
    return -1;
}

// Goes round at both ends. Adding the count keeps the sum from going below zero: of three titles,
// the one before 0 is (0 - 1 + 3) % 3 = 2. Without titles the answer is -1, which also avoids
// dividing by zero.
int CCommandBar::Neighbour(int index, int step) const {
    const int count = static_cast<int>(m_titles.size());
    return count == 0 ? -1 : (index + step + count) % count;
}

void CCommandBar::Paint(HDC dc) {
    RECT client;
    GetClientRect(GetHwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    // Made at the first painting and kept for the later ones.
    if (!m_font) {
        const LOGFONT font = MessageFont();
        m_font = CreateFontIndirect(&font);
    }
    SelectFont(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool lit = index == m_open || index == m_hot;
        RECT title = m_titles[i];
        if (lit) {
            FillRect(dc, &title, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        DrawText(dc, GetMenuString(m_menu, static_cast<UINT>(i), MF_BYPOSITION), &title,
                 DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

void CCommandBar::SetHot(int index) {
    if (m_hot != index) {
        m_hot = index;
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

// TrackOne returns when its popup has closed, and by then FilterMenuMessage may have named a next
// title. Looping here instead of opening the next popup from inside the filter keeps the menu
// loops from nesting.
void CCommandBar::OpenPopup(int index, bool fromKeyboard) {
    m_next = index;
    m_nextFromKeyboard = fromKeyboard;
    // The window may be destroyed while a popup runs, so it is checked before each round.
    while (m_next >= 0 && IsWindow(GetHwnd())) {
        // Emptied before tracking, so a popup that ends without naming a neighbour ends the loop.
        const int open = std::exchange(m_next, -1);
        TrackOne(open, std::exchange(m_nextFromKeyboard, false));
    }
}

// One popup below its title; the command chosen reaches the parent once the popup has gone.
void CCommandBar::TrackOne(int index, bool fromKeyboard) {
    const HMENU popup = m_menu ? GetSubMenu(m_menu, index) : nullptr;
    if (!popup) {
        return;
    }
    TPMPARAMS params;
    // The title's rectangle in screen coordinates, which the popup is asked not to cover when it
    // has to move for lack of room.
    params.rcExclude = GetTitleRect(index);
    POINT topLeft{params.rcExclude.left, params.rcExclude.top};
    POINT bottomRight{params.rcExclude.right, params.rcExclude.bottom};
    ClientToScreen(GetHwnd(), &topLeft);
    ClientToScreen(GetHwnd(), &bottomRight);
    params.rcExclude = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    m_open = index;
    m_hot = -1;
    // WM_INITMENUPOPUP fills the list again from this popup on; leftovers of the last one would
    // make FilterMenuMessage believe that a submenu is open.
    m_openMenus.clear();
    m_selectedOpensSubmenu = false;
    InvalidateRect(GetHwnd(), nullptr, false);
    if (fromKeyboard) {
        PostMessage(GetHwnd(), WM_KEYDOWN, VK_DOWN, 0);  // the menu's loop selects the first item
    }
    // Remembered and put back afterwards, in case another bar on this thread is already tracking.
    CCommandBar* outer = std::exchange(t_trackingBar, this);
    // The hook is needed because the popup's own loop does not pass its messages to
    // PreTranslateMessage. It is set for this thread alone and removed as soon as the popup ends.
    const HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, &CCommandBar::MenuFilter, nullptr, GetCurrentThreadId());
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND; 0 means
    // that nothing was chosen, as after EndMenu.
    const int command = TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_RETURNCMD,
                                         params.rcExclude.left, params.rcExclude.bottom, GetHwnd(), &params);
    UnhookWindowsHookEx(filter);
    t_trackingBar = outer;
    m_open = -1;
    if (IsWindow(GetHwnd())) {
        InvalidateRect(GetHwnd(), nullptr, false);
    }
    if (command != 0) {
        PostMessage(GetParent(GetHwnd()), WM_COMMAND, static_cast<WPARAM>(command), 0);
    }
}

// A static callback gets no object, so it finds the bar through t_trackingBar. A nonzero result
// keeps the message from the menu's loop.
LRESULT CCommandBar::MenuFilter(int code, WPARAM, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    return code == static_cast<int>(MSGF_MENU) && t_trackingBar && message &&
           t_trackingBar->FilterMenuMessage(*message);
}

// Inside the popup's loop: moving on to a neighbour ends this popup and names the next.
bool CCommandBar::FilterMenuMessage(const MSG& message) {
    if (message.message == WM_MOUSEMOVE) {
        POINT point = ScreenPointOf(message);
        ScreenToClient(GetHwnd(), &point);
        const int title = TitleAt(point);
        // Resting on the title already open, or off the titles, must not end the popup.
        if (title >= 0 && title != m_open) {
            m_next = title;
            EndMenu();
            return true;
        }
        return false;
    }
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    // The first entry is the popup below the title, so more than one means that a submenu is open.
    const bool inSubmenu = m_openMenus.size() > 1;
    switch (message.wParam) {
        case VK_LEFT:
        case VK_ESCAPE:
            if (inSubmenu) {
                m_openMenus.pop_back();  // the loop closes it
                return false;
            }
            // Left to the loop, which closes the popup; m_next stays -1, so no other opens.
            if (message.wParam == VK_ESCAPE) {
                return false;
            }
            m_next = Neighbour(m_open, -1);
            break;
        case VK_RIGHT:
            // Here the right arrow belongs to the loop, which opens the submenu.
            if (m_selectedOpensSubmenu) {
                return false;
            }
            m_next = Neighbour(m_open, 1);
            break;
        default:
            return false;
    }
    // The next popup was reached by a key, so TrackOne selects its first item.
    m_nextFromKeyboard = true;
    EndMenu();
    return true;
}

// Keeps m_openMenus in step with the selection: with popups A and B open, a selection in A drops
// B. The message for a closed menu is ignored.
void CCommandBar::OnMenuSelect(WPARAM wParam, LPARAM lParam) {
    const auto menu = reinterpret_cast<HMENU>(lParam);
    if (HIWORD(wParam) == kMenuClosed && !menu) {
        return;
    }
    const auto at = std::find(m_openMenus.begin(), m_openMenus.end(), menu);
    if (at != m_openMenus.end()) {
        m_openMenus.erase(at + 1, m_openMenus.end());  // the mouse went back to an outer popup
    }
    m_selectedOpensSubmenu = (HIWORD(wParam) & MF_POPUP) != 0;
}

// The parent's loop: Alt alone or F10 makes the bar hot, Alt with a mnemonic opens a popup.
bool CCommandBar::PreTranslateMessage(const MSG& message) {
    if (!GetHwnd() || !IsWindowVisible(GetHwnd()) || !m_menu) {
        return false;
    }
    // The thread's other windows (the chat window, say) keep their own keys.
    const HWND parent = GetParent(GetHwnd());
    if (message.hwnd != parent && !IsChild(parent, message.hwnd)) {
        return false;
    }
    // Keyboard mode comes first, so that a key meant for the hot title is not read as a new Alt or
    // F10.
    if (m_hot >= 0 && OnKeyboardModeKey(message)) {
        return true;
    }
    if (IsKeyDown(message)) {
        const bool alt = message.wParam == VK_MENU;
        // Bit 30 tells that the key was already down. A fresh Alt press sets the flag, its repeats
        // keep it as it is, and another key clears it, so letting go of Alt after Alt+X does not
        // light the bar.
        m_altAlone = alt && (message.lParam & (1 << 30)) == 0 ? true : alt && m_altAlone;
        if (message.wParam == VK_F10) {
            SetHot(0);
            return true;
        }
        return false;
    }
    if (message.message == WM_SYSKEYUP && message.wParam == VK_MENU && std::exchange(m_altAlone, false)) {
        SetHot(m_hot >= 0 ? -1 : 0);
        return true;
    }
    // Alt with a letter arrives as this character; one that matches no title goes on to the
    // window.
    if (message.message == WM_SYSCHAR) {
        const int title = TitleWithMnemonic(static_cast<wchar_t>(message.wParam));
        if (title >= 0) {
            SetHot(-1);
            OpenPopup(title, true);
            return true;
        }
    }
    return false;
}

// While a title is hot every key goes to the bar; a click elsewhere or another key leaves it.
bool CCommandBar::OnKeyboardModeKey(const MSG& message) {
    // The click itself is not swallowed and still reaches the window it was meant for.
    if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN) {
        SetHot(-1);
        return false;
    }
    // Leaves the mode whether or not a title matches, and the character is swallowed in both
    // cases.
    if (message.message == WM_CHAR || message.message == WM_SYSCHAR) {
        const int title = TitleWithMnemonic(static_cast<wchar_t>(message.wParam));
        SetHot(-1);
        if (title >= 0) {
            OpenPopup(title, true);
        }
        return true;
    }
    if (!IsKeyDown(message)) {
        // Key releases are swallowed, so the window does not see the end of a key whose press the
        // bar took; messages of other kinds pass.
        return message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    }
    switch (message.wParam) {
        case VK_LEFT:
        case VK_RIGHT:
            SetHot(Neighbour(m_hot, message.wParam == VK_LEFT ? -1 : 1));
            return true;
        case VK_DOWN:
        case VK_RETURN: {
            // Kept aside, because SetHot(-1) clears m_hot before the popup opens.
            const int title = m_hot;
            SetHot(-1);
            OpenPopup(title, true);
            return true;
        }
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            SetHot(-1);
            return true;
        default:
            // A key the bar has no use for leaves it and reaches the window, but for its character.
            SetHot(-1);
            return false;
    }
}

// The bar owns the popups, so their messages arrive here; the parent gets them as if the menu were
// its own, and its answer is returned.
LRESULT CCommandBar::ToParent(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetParent(GetHwnd()), message, wParam, lParam);
}

LRESULT CCommandBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would only add flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(GetHwnd(), &ps)) {
                Paint(dc);
                EndPaint(GetHwnd(), &ps);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const int title = TitleAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            SetHot(-1);
            if (title >= 0) {
                OpenPopup(title, false);
            }
            return 0;
        }
        case WM_INITMENUPOPUP:
            // Notes each popup as it opens, the first one and its submenus alike, before the
            // parent hears of it.
            m_openMenus.push_back(reinterpret_cast<HMENU>(wParam));
            return ToParent(message, wParam, lParam);
        case WM_MENUSELECT:
            OnMenuSelect(wParam, lParam);
            return ToParent(message, wParam, lParam);
        case WM_MEASUREITEM:
        case WM_DRAWITEM:
        case WM_ENTERIDLE:
            return ToParent(message, wParam, lParam);
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

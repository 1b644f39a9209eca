/*
 * Shows a popup menu and runs a modal loop on the calling thread until an item is chosen or the
 * menu is dismissed. TrackPopupMenuEx opens the first popup, captures the mouse and pumps
 * messages; the loop offers each message except WM_QUIT to the thread's filters, then to the
 * tracking object, and dispatches what neither takes. Mouse and keyboard handling work on a stack
 * of open popups, whose last entry is the innermost one. Ending is a flag that the loop tests, so
 * a window procedure or EndMenu can request it from inside a handler. The choice is then returned
 * or posted to the owner.
 */
#include <memory>

#include "platform/gdi/Rectangles.h"
#include "platform/kernel/Thread.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuData.h"
#include "platform/toolkit/menu/MenuLevel.h"
#include "platform/toolkit/menu/MenuPlacement.h"
#include "platform/toolkit/menu/MessageFilter.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat {
namespace {

constexpr const wchar_t* kMenuClass = L"#32768";
constexpr DWORD kMenuStyle = WS_POPUP | WS_BORDER;
// Sent as the flags word of WM_MENUSELECT, together with a null menu, to mean that the menu has
// closed.
constexpr WORD kMenuClosed = 0xFFFF;

class Tracking;
// The menu this thread tracks, for WM_CANCELMODE sent to one of its windows.
thread_local Tracking* t_tracking = nullptr;

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterMenuClass() {
    // The initializer of a local static runs once, even when several threads open their first menu
    // together.
    static const bool registered = [] {
        WNDCLASS menuClass;
        menuClass.lpfnWndProc = MenuWindowProc;
        menuClass.lpszClassName = kMenuClass;
        return RegisterClass(&menuClass);
    }();
    (void)registered;
}

POINT ScreenPoint(const MSG& msg) {
    // Mouse positions are relative to the window that got the message, while the popups are
    // compared in screen coordinates. The macros keep the sign, which matters because a captured
    // mouse can be left of or above that window.
    POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, &point);
    return point;
}

// One run of the menu: the stack of open popups (the menu, then each open submenu) and what the user did.
class Tracking {
public:
    // Saves the tracking already active on this thread and takes its place, so a menu opened from
    // a handler of another menu nests; the destructor puts the outer one back.
    Tracking(HWND owner, UINT flags) : m_owner(owner), m_flags(flags), m_previous(t_tracking) { t_tracking = this; }
    ~Tracking() {
        // Popups close from the innermost outwards while t_tracking still names this object,
        // because destroying a window can send messages to MenuWindowProc.
        while (!m_levels.empty()) {
            CloseLevel();
        }
        t_tracking = m_previous;
    }
    Tracking(const Tracking&) = delete;
    Tracking& operator=(const Tracking&) = delete;

    // Opens the menu's first popup; false when it cannot be shown.
    bool Start(HMENU menu, POINT at, const RECT* exclude) {
        return Open(menu, 0, [&](SIZE size) { return detail::PlaceMenu(size, at, m_flags, exclude); });
    }

    // Paints the popup `hwnd` of this menu; false when it is none of its popups.
    bool Paint(HWND hwnd, HDC dc) const {
        for (const auto& level : m_levels) {
            if (level->popup == hwnd) {
                level->Paint(dc, m_owner);
                return true;
            }
        }
        return false;
    }

    // Null before the first popup is open; the loop's IsWindow test relies on this handle to
    // notice that the popup has gone.
    HWND Root() const { return m_levels.empty() ? nullptr : m_levels.front()->popup; }
    bool Done() const { return m_done; }
    void Dismiss() { m_done = true; }

    // The chosen item's command, menu and position; no menu when nothing was chosen.
    UINT_PTR Command() const { return m_command; }
    HMENU ChosenMenu() const { return m_chosenMenu; }
    int ChosenPosition() const { return m_chosenPosition; }

    // Tells the owner the menu has closed.
    void NotifyClosed() { Notify(WM_MENUSELECT, MAKEWPARAM(0, kMenuClosed), 0); }

    // Handles the menu's own mouse and key messages; false for anything else.
    bool Handle(const MSG& msg) {
        switch (msg.message) {
            case WM_MOUSEMOVE:
                OnMouseMove(ScreenPoint(msg));
                return true;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                if (!LevelAt(ScreenPoint(msg))) {
                    m_done = true;  // a press outside the menu dismisses it
                }
                // A press inside the menu is taken but chooses nothing; the choice is made on
                // release.
                return true;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                // Without TPM_RIGHTBUTTON a right release does nothing, yet it is still taken so
                // that no window sees half a click.
                if (msg.message == WM_LBUTTONUP || (m_flags & TPM_RIGHTBUTTON)) {
                    OnMouseUp(ScreenPoint(msg));
                }
                return true;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                OnKey(msg);
                return true;
            case WM_CHAR:
            case WM_SYSCHAR:
                // With no matching mnemonic the index is -1, which Activate ignores.
                Activate(Top().MnemonicItem(static_cast<wchar_t>(msg.wParam)));
                return true;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                return true;
            default:
                return false;
        }
    }

private:
    template <typename Place>
    bool Open(HMENU menu, int position, Place place) {
        // Notify sends rather than posts, so the owner's handler has finished changing the menu
        // before its items are read.
        Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0));
        auto items = detail::MenuItems(menu);  // read after the owner has had its say
        if (!items || items->empty()) {
            return false;
        }
        auto level = std::make_unique<detail::MenuLevel>();
        level->menu = menu;
        level->items = std::move(*items);
        level->LayOut(m_owner);
        // LayOut gives the client size, but placement and creation need the outer size. With a
        // border of one pixel, a client area of 100 by 60 becomes (-1, -1, 101, 61), so the window
        // is 102 by 62.
        RECT client{0, 0, level->size.cx, level->size.cy};
        AdjustWindowRectEx(&client, kMenuStyle, false, 0);
        const RECT rect = place(SIZE{client.right - client.left, client.bottom - client.top});
        level->popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, L"", kMenuStyle, rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top, m_owner, 0, nullptr);
        if (!level->popup) {
            return false;
        }
        // Shows the popup without activating it, so the owner's window stays active.
        ShowWindow(level->popup, SW_SHOWNA);
        m_levels.push_back(std::move(level));
        return true;
    }

    void CloseLevel() {
        // The popup may be gone already, for instance destroyed along with its owner window.
        if (IsWindow(m_levels.back()->popup)) {
            DestroyWindow(m_levels.back()->popup);
        }
        m_levels.pop_back();
    }

    void CloseAbove(std::size_t depth) {
        // `depth` is a zero-based index, and the popup at that index stays open: with three popups
        // and depth 0, two are closed. Callers holding a result of LevelAt, which counts from 1,
        // subtract one first.
        while (m_levels.size() > depth + 1) {
            CloseLevel();
        }
    }

    detail::MenuLevel& Top() { return *m_levels.back(); }

    // The depth of the innermost open popup under a point of the screen, counted from 1; 0 for none.
    std::size_t LevelAt(POINT screen) const {
        // Searches from the innermost popup because a submenu kept on the screen can overlap an
        // older popup.
        for (std::size_t depth = m_levels.size(); depth > 0; --depth) {
            RECT rect;
            GetWindowRect(m_levels[depth - 1]->popup, &rect);
            if (PtInRect(&rect, screen)) {
                return depth;
            }
        }
        return 0;
    }

    void Select(detail::MenuLevel& level, int index) {
        // Selecting the same item again neither repaints nor repeats WM_MENUSELECT, so mouse moves
        // within one item stay quiet.
        if (level.selected == index) {
            return;
        }
        level.selected = index;
        InvalidateRect(level.popup, nullptr, false);
        // Clearing the selection repaints the popup but tells the owner nothing.
        if (index < 0) {
            return;
        }
        const auto& item = level.items[static_cast<std::size_t>(index)];
        // An item that opens a submenu is reported by its position, other items by their command
        // id.
        const auto id = item.submenu ? static_cast<UINT_PTR>(index) : item.id;
        Notify(WM_MENUSELECT, MAKEWPARAM(static_cast<int>(id), static_cast<int>(item.flags | MF_HILITE)),
               reinterpret_cast<LPARAM>(level.menu));
    }

    // Opens the submenu of the top popup's selected item beside it.
    bool OpenSubmenu() {
        detail::MenuLevel& level = Top();
        const auto index = static_cast<std::size_t>(level.selected);
        RECT parent;
        GetWindowRect(level.popup, &parent);
        POINT itemTop{0, level.rects[index].top};
        ClientToScreen(level.popup, &itemTop);
        // Passing the parent as the excluded rectangle moves the submenu to the other side when
        // the right lacks room. On a screen 1920 wide with a parent from 1700 to 1850, a submenu
        // 150 wide is first pulled back to 1770, overlaps the parent, and ends up at 1700 - 150 =
        // 1550.
        return Open(level.items[index].submenu, static_cast<int>(index), [&](SIZE size) {
            return detail::PlaceMenu(size, POINT{parent.right, itemTop.y}, 0, &parent);
        });
    }

    void OnMouseMove(POINT screen) {
        const std::size_t depth = LevelAt(screen);
        // Outside the popups the selection and the open submenus stay as they are.
        if (depth == 0) {
            return;
        }
        detail::MenuLevel& level = *m_levels[depth - 1];
        const int index = level.HitTest(screen);
        if (index == level.selected && m_levels.size() > depth) {
            return;  // still over the item whose submenu is open
        }
        // OpenSubmenu works on the top popup and its selected item, so the deeper popups must be
        // closed and the item selected before it is called.
        CloseAbove(depth - 1);
        Select(level, index);
        if (index >= 0 && detail::IsSelectable(level.items[static_cast<std::size_t>(index)]) &&
            level.items[static_cast<std::size_t>(index)].submenu) {
            OpenSubmenu();
        }
    }

    void OnMouseUp(POINT screen) {
        const std::size_t depth = LevelAt(screen);
        if (depth == 0) {
            return;
        }
        // Makes the popup under the pointer the top one, since Activate takes its index as
        // belonging to the top popup.
        CloseAbove(depth - 1);
        detail::MenuLevel& level = Top();
        const int index = level.HitTest(screen);
        if (index >= 0 && !level.items[static_cast<std::size_t>(index)].submenu) {
            Activate(index);
        }
    }

    // Chooses an item of the top popup, or opens its submenu with the first item selected.
    void Activate(int index) {
        detail::MenuLevel& level = Top();
        // Covers a missed hit or mnemonic (-1) as well as items that cannot be selected; the menu
        // stays open.
        if (index < 0 || !detail::IsSelectable(level.items[static_cast<std::size_t>(index)])) {
            return;
        }
        Select(level, index);
        const auto& item = level.items[static_cast<std::size_t>(index)];
        if (item.submenu) {
            if (OpenSubmenu()) {
                // The submenu is now the top popup with nothing selected, so this selects its
                // first selectable item.
                Move(1);
            }
            return;
        }
        // Stores the choice before ending the loop; the popups stay open until the tracking object
        // is destroyed.
        m_command = item.id;
        m_chosenMenu = level.menu;
        m_chosenPosition = index;
        m_done = true;
    }

    void OnKey(const MSG& msg) {
        switch (msg.wParam) {
            case VK_DOWN:
            case VK_UP:
                Move(msg.wParam == VK_DOWN ? 1 : -1);
                break;
            case VK_RIGHT:
                // Right only opens a submenu; on a plain item it does nothing, unlike Return,
                // which chooses it.
                if (Top().selected >= 0 && Top().items[static_cast<std::size_t>(Top().selected)].submenu) {
                    Activate(Top().selected);
                }
                break;
            case VK_RETURN:
                Activate(Top().selected);
                break;
            case VK_LEFT:
            case VK_ESCAPE:
                Back(msg.wParam == VK_ESCAPE);
                break;
            case VK_MENU:
                m_done = true;
                break;
            default:
                // Turns the key into a character message, which comes back through the loop and is
                // matched against the mnemonics.
                TranslateMessage(&msg);
                break;
        }
    }

    // Closes the innermost submenu; Escape on the menu itself dismisses it.
    void Back(bool escape) {
        if (m_levels.size() > 1) {
            // Left and Escape both close one submenu; on the first popup Left has no effect.
            CloseLevel();
        } else if (escape) {
            m_done = true;
        }
    }

    // Moves the top popup's selection to the next item that is not a separator, wrapping around; greyed items are
    // passed over.
    void Move(int step) {
        detail::MenuLevel& level = Top();
        const int count = static_cast<int>(level.items.size());
        // Without a selection, starts just outside the list so that the first step lands on an
        // end: with 3 items, down goes from -1 to 0 and up from 3 to 2.
        int at = level.selected < 0 ? (step > 0 ? -1 : count) : level.selected;
        for (int i = 0; i < count; ++i) {
            // Adding `count` keeps the left operand of % from going negative: with 3 items, up
            // from 0 gives (0 - 1 + 3) % 3 = 2. The loop makes at most `count` steps, so a menu
            // with nothing selectable ends it with the selection unchanged.
            at = (at + step + count) % count;
            if (detail::IsSelectable(level.items[static_cast<std::size_t>(at)])) {
                Select(level, at);
                return;
            }
        }
    }

    void Notify(UINT message, WPARAM wParam, LPARAM lParam) {
        // The owner may be null or may have been destroyed while the menu was open.
        if (!(m_flags & TPM_NONOTIFY) && IsWindow(m_owner)) {
            SendMessage(m_owner, message, wParam, lParam);
        }
    }

    HWND m_owner;
    UINT m_flags;
    Tracking* m_previous;
    // Held by pointer so that references to a level stay valid when opening a submenu makes the
    // vector grow.
    std::vector<std::unique_ptr<detail::MenuLevel>> m_levels;
    UINT_PTR m_command = 0;
    // Tells whether anything was chosen; the command cannot, because an item's id may be 0.
    HMENU m_chosenMenu = nullptr;
    int m_chosenPosition = -1;
    bool m_done = false;
};

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CANCELMODE && t_tracking) {
        // Only sets the flag; the popups are destroyed later by the tracking object, not inside
        // this handler.
        t_tracking->Dismiss();
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        return 1;  // the items paint the whole client area
    }
    if (message == WM_PAINT && t_tracking) {
        detail::PaintControl(hwnd, [&](HDC dc) { t_tracking->Paint(hwnd, dc); });
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void RunMenuLoop(Tracking& tracking, HWND owner) {
    // WM_ENTERIDLE goes to the owner once each time the queue runs empty, and a retrieved message
    // arms it again.
    bool idleTold = false;
    while (!tracking.Done() && IsWindow(tracking.Root()) && (!owner || IsWindow(owner))) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!idleTold && owner) {
                idleTold = true;
                SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(tracking.Root()));
                // Looks at the queue again before waiting, since the owner's handler may have
                // posted something.
                continue;
            }
            WaitMessage();
            continue;
        }
        idleTold = false;
        if (msg.message == WM_QUIT) {
            // The quit message was removed from the queue here, so it is posted again for the loop
            // that called this one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            tracking.Dismiss();
        } else if (CallMsgFilter(&msg, static_cast<int>(MSGF_MENU))) {
            continue;  // a filter of the thread took it
        } else if (!tracking.Handle(msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

// Posts the chosen item to the owner: by position to a menu that asks for it, else by command.
void PostChoice(const Tracking& tracking, HWND owner) {
    if (detail::MenuStyle(tracking.ChosenMenu()) & MNS_NOTIFYBYPOS) {
        PostMessage(owner, WM_MENUCOMMAND, static_cast<WPARAM>(tracking.ChosenPosition()),
                    reinterpret_cast<LPARAM>(tracking.ChosenMenu()));
    } else {
        PostMessage(owner, WM_COMMAND, tracking.Command(), 0);
    }
}

}  // namespace

int TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    RegisterMenuClass();
    Tracking tracking(owner, flags);
    if (!tracking.Start(menu, POINT{x, y}, params ? &params->rcExclude : nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    HWND root = tracking.Root();
    // Capture brings in mouse messages from outside the popups, which is how a press elsewhere
    // reaches the loop and dismisses the menu.
    SetCapture(root);
    RunMenuLoop(tracking, owner);
    // Leaves the capture alone if another window has taken it meanwhile.
    if (GetCapture() == root) {
        ReleaseCapture();
    }
    tracking.NotifyClosed();
    const bool chosen = tracking.ChosenMenu() != nullptr;
    if (flags & TPM_RETURNCMD) {
        // A result of 0 means either no choice or an item whose id is 0.
        return chosen ? static_cast<int>(tracking.Command()) : 0;
    }
    if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner)) {
        // Posted, not sent, so the owner handles the command after the destructor has closed the
        // popups.
        PostChoice(tracking, owner);
    }
    return chosen;
}

bool EndMenu() {
    if (!t_tracking) {
        return false;
    }
    // Marks the thread's innermost tracked menu as done; its popups close once the loop sees the
    // flag and tracking returns.
    t_tracking->Dismiss();
    return true;
}

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

}  // namespace plat

/*
 * Supplies the default painting, control colours and keyboard cue state that DefWindowProc falls
 * back on. DefaultPainting picks a helper by message and returns an empty optional for messages it
 * does not handle, which keeps them apart from those answered with 0. Window data is copied under
 * the kernel mutex, while drawing and sending are done without it.
 */
#include <mutex>

#include "platform/gdi/DcState.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/NonClient.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// Returns 0 when there is no class brush, which tells the sender that the background is not erased
// yet.
LRESULT EraseBackground(HWND hwnd, HDC dc) {
    HBRUSH brush = nullptr;
    RECT client;
    {
        std::lock_guard lock(KernelMutex());
        auto window = FindWindow(hwnd);
        if (!window || !window->classBrush) {
            return 0;
        }
        brush = window->classBrush;
        const RECT screen = ClientRectOnScreen(*window);
        // Shifted to the origin, as the device context draws in client coordinates: a client area
        // from (100, 50) to (300, 200) on screen becomes {0, 0, 200, 150}.
        client = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
    }
    FillRect(dc, &client, brush);
    return 1;
}

// The colours a control of the kind gets unless its parent chooses: edits and lists on the window colour, the
// others on the dialog face.
LRESULT ControlColours(UINT message, HDC dc) {
    const int background = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    // The brush belongs to the system, so the control must not delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// Works on bits: state 3 with UIS_CLEAR and cues 1 gives 2. UIS_INITIALIZE drops the old state and
// takes `cues` whole, and an unknown action changes nothing.
WORD ApplyCues(WORD state, WORD action, WORD cues) {
    switch (action) {
        case UIS_SET:
            return state | cues;
        case UIS_CLEAR:
            return state & ~cues;
        case UIS_INITIALIZE:
            return cues;
        default:
            return state;
    }
}

// A change of keyboard cues goes up to the top-level window, which passes it down to every descendant.
LRESULT ChangeCues(HWND hwnd, UINT message, WPARAM wParam) {
    if (message == WM_CHANGEUISTATE) {
        const bool child = GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD;
        // One step up for each call: a child passes WM_CHANGEUISTATE to its parent, and the first
        // window without WS_CHILD sends itself WM_UPDATEUISTATE. Only that second message changes
        // any state.
        return SendMessage(child ? GetParent(hwnd) : hwnd, child ? WM_CHANGEUISTATE : WM_UPDATEUISTATE, wParam, 0);
    }
    {
        std::lock_guard lock(KernelMutex());
        if (auto window = FindWindow(hwnd)) {
            window->uiState = ApplyCues(window->uiState, LOWORD(wParam), HIWORD(wParam));
        }
    }
    // Each child handles the message in the same way, so default handling carries it down through
    // the whole tree.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessage(child, WM_UPDATEUISTATE, wParam, 0);
    }
    return 0;
}

LRESULT QueryCues(HWND hwnd) {
    std::lock_guard lock(KernelMutex());
    auto window = FindWindow(hwnd);
    return window ? window->uiState : 0;
}

}  // namespace

std::optional<LRESULT> DefaultPainting(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // Nothing is drawn, but the pair must run: it validates the update region, and without
            // that WM_PAINT would keep coming.
            if (BeginPaint(hwnd, &paint)) {
                EndPaint(hwnd, &paint);
            }
            return 0;
        }
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_NCPAINT:
            PaintFrame(hwnd);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return ControlColours(message, reinterpret_cast<HDC>(wParam));
        case WM_CHANGEUISTATE:
        case WM_UPDATEUISTATE:
            return ChangeCues(hwnd, message, wParam);
        case WM_QUERYUISTATE:
            return QueryCues(hwnd);
        default:
            return std::nullopt;
    }
}

}  // namespace plat::detail

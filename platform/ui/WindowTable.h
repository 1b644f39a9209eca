#pragma once

// The process-wide table of windows and their tree: parents, owners and the z-order. Everything here is used with
// the kernel mutex held.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/RegionData.h"
#include "platform/kernel/Kernel.h"
#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/Window.h"

namespace plat::detail {

// Where a minimised window's rectangle lies (its icon's place, off the screen), x and y.
constexpr LONG kMinimizedPosition = -32000;

// The smallest and largest size the user may give a window by its borders, as WM_GETMINMAXINFO last answered.
struct TrackSize {
    POINT min;
    POINT max;
};

struct Window {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    std::wstring className;
    UINT classStyle = 0;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    HWND parent = nullptr;  // the parent of a child window
    HWND owner = nullptr;   // the owner of a top-level window
    bool messageOnly = false;
    std::vector<HWND> children;  // in z-order, topmost first
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;
    RECT rect;        // in the parent's client coordinates for a child, on the screen for a top-level window
    RECT normalRect;  // the rectangle to restore while minimised or maximised
    std::array<LPARAM, 2> icons{};  // big and small, as WM_SETICON keeps them
    std::optional<RECT> update;     // the invalid part of the client area, in client coordinates
    bool erase = false;
    bool redraw = true;
    bool hiddenWithOwner = false;  // hidden because its owner was minimised; shown again when it is restored
    bool destroying = false;
    HBRUSH classBrush = nullptr;            // what WM_ERASEBKGND paints by default
    HCURSOR classCursor = nullptr;          // what WM_SETCURSOR shows by default
    std::optional<RegionData> shape;        // SetWindowRgn's region, in window coordinates
    WORD uiState = 0;                       // the keyboard cues hidden (UISF_ flags)
    std::shared_ptr<BitmapObject> surface;  // a top-level window's pixels, window and children
    std::optional<TrackSize> trackSize;     // unknown until the window was asked
    std::array<ScrollState, 2> scroll{};    // the frame's bars, SB_HORZ and SB_VERT
    bool foreignChild = false;              // has a foreign-child slot, which the display places with it
};

std::shared_ptr<Window> FindWindow(HWND hwnd);
HWND AddWindow(std::shared_ptr<Window> window);
void RemoveWindow(HWND hwnd);
void RemoveWindowsOfThread(DWORD threadId);
// The windows of a thread, each parent before its children.
std::vector<std::shared_ptr<Window>> WindowsOfThread(DWORD threadId);

// The top-level windows in z-order, topmost first (message-only windows are not among them).
std::vector<HWND>& TopLevelOrder();
// The z-order list that holds `window`: its parent's children or the top-level windows.
std::vector<HWND>* SiblingOrder(const Window& window);
// The windows that `owner` owns, in z-order.
std::vector<HWND> OwnedWindows(HWND owner);
// The top-level window that holds `hwnd` (itself for a top-level window).
HWND RootOf(HWND hwnd);
// Whether the window and every parent above it has WS_VISIBLE.
bool IsShown(const Window& window);
// The window rectangle on the screen.
RECT WindowRectOnScreen(const Window& window);
// The window's client rectangle on the screen.
RECT ClientRectOnScreen(const Window& window);
// The insets of the non-client area (frame, caption, edges, scroll bars) that the styles give.
RECT NonClientInsets(DWORD style, DWORD exStyle);

// Moves `hwnd` within its z-order list: after `insertAfter`, or to the top or bottom of its band (HWND_TOP,
// HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST); top-level windows keep the topmost band above the others and the
// windows they own above themselves.
void PlaceInZOrder(Window& window, HWND insertAfter);

}  // namespace plat::detail

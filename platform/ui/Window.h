#pragma once

#include <string>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowStyles.h"

namespace plat {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbWndExtra = 0;
    // Erases the background by default; a system colour index plus one names that colour's brush.
    HBRUSH hbrBackground = nullptr;
    // The pointer's shape over the client area; null shows the arrow, as the system's classes do.
    HCURSOR hCursor = nullptr;
    const wchar_t* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    UINT_PTR id = 0;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const wchar_t* lpszName = nullptr;
    const wchar_t* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// GetWindowLongPtr / SetWindowLongPtr indices; non-negative indices address the class's extra bytes.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// WM_SETICON / WM_GETICON kinds.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

bool RegisterClass(const WNDCLASS* windowClass);
bool UnregisterClass(const wchar_t* className);
bool GetClassInfo(const wchar_t* className, WNDCLASS* windowClass);

// Creates a window owned by the calling thread: WM_NCCREATE (false refuses) and WM_CREATE (-1 refuses) are sent
// before it returns, then a window created with WS_VISIBLE is shown. `idOrMenu` is the control identifier of a
// child window. A top-level window created with a parent is owned by that parent's top-level window.
HWND CreateWindowEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR idOrMenu, void* param);
// Only the owning thread may destroy a window. The windows it owns go first; then WM_DESTROY reaches it and its
// children, parents before children, and WM_NCDESTROY children before parents.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
int GetClassName(HWND hwnd, std::wstring* className);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// Through WM_SETTEXT and WM_GETTEXT, so that a window may keep its text its own way.
bool SetWindowText(HWND hwnd, const std::wstring& text);
std::wstring GetWindowText(HWND hwnd);

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat

/*
 * Wraps an HWND so that the platform's window calls read as methods: most of them pass m_hWnd to
 * the plat function of the same name and hand its answer back. The handle is the sole state and no
 * destructor closes the window, so temporaries and copies come and go without touching it. The
 * plat:: prefix is needed, since inside the class the bare name would find the method instead.
 * CWindowImplBaseT builds on this class and reads a non-null m_hWnd as being bound to a window.
 */
#pragma once

#include <string>

#include "platform/toolkit/text/Font.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {

// A window handle with the calls made on it as methods; it owns nothing, and copies name the same window. The
// typed control wrappers derive from it.
class CWindow {
public:
    // Being implicit, it lets GetParent, GetDlgItem and SetFocus return the plain HWND they
    // receive as a CWindow; a null handle gives a wrapper that holds null.
    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}  // NOLINT: converts from a handle, as the handle is the value
    CWindow& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    // Replaces the handle and nothing else: the window named before stays open, and the new one's
    // messages are not routed to this object, which takes CWindowImplBaseT::SubclassWindow.
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        const HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return hwnd;
    }

    bool IsWindow() const { return plat::IsWindow(m_hWnd); }
    bool DestroyWindow() {
        if (!plat::DestroyWindow(m_hWnd)) {
            return false;
        }
        // Cleared after success alone, so a failed call leaves the object naming its window. Other
        // copies keep the old handle value.
        m_hWnd = nullptr;
        return true;
    }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return plat::SendMessage(m_hWnd, message, wParam, lParam);
    }
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return plat::PostMessage(m_hWnd, message, wParam, lParam);
    }

    std::wstring GetWindowText() const { return plat::GetWindowText(m_hWnd); }
    bool SetWindowText(const std::wstring& text) const { return plat::SetWindowText(m_hWnd, text); }
    DWORD GetStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
    // Removes the `remove` styles and adds the `add` ones; false when nothing changed.
    bool ModifyStyle(DWORD remove, DWORD add) const { return Modify(GWL_STYLE, remove, add); }
    bool ModifyStyleEx(DWORD remove, DWORD add) const { return Modify(GWL_EXSTYLE, remove, add); }

    CWindow GetParent() const { return plat::GetParent(m_hWnd); }
    CWindow GetDlgItem(int id) const { return plat::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return plat::GetDlgCtrlID(m_hWnd); }
    // A lookup and a read in one; the looked-up handle is passed on unchecked, unlike in
    // SendDlgItemMessage.
    std::wstring GetDlgItemText(int id) const { return plat::GetWindowText(plat::GetDlgItem(m_hWnd, id)); }
    bool SetDlgItemText(int id, const std::wstring& text) const {
        return plat::SetWindowText(plat::GetDlgItem(m_hWnd, id), text);
    }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        const HWND control = plat::GetDlgItem(m_hWnd, id);
        // A missing control also gives 0, so the caller can't tell it from a control that answered
        // 0.
        return control ? plat::SendMessage(control, message, wParam, lParam) : 0;
    }

    bool ShowWindow(int command) const { return plat::ShowWindow(m_hWnd, command); }
    bool IsWindowVisible() const { return plat::IsWindowVisible(m_hWnd); }
    bool EnableWindow(bool enable = true) const { return plat::EnableWindow(m_hWnd, enable); }
    bool IsWindowEnabled() const { return plat::IsWindowEnabled(m_hWnd); }
    CWindow SetFocus() const { return plat::SetFocus(m_hWnd); }

    bool GetClientRect(RECT* rect) const { return plat::GetClientRect(m_hWnd, rect); }
    bool GetWindowRect(RECT* rect) const { return plat::GetWindowRect(m_hWnd, rect); }
    bool MoveWindow(int x, int y, int width, int height, bool repaint = true) const {
        return plat::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    bool MoveWindow(const RECT& rect, bool repaint = true) const {
        // A RECT's right and bottom lie just outside it, so plain differences give the size: {10,
        // 20, 110, 70} becomes 100 by 50 at (10, 20).
        return plat::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
    }
    bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) const {
        return plat::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    bool ClientToScreen(POINT* point) const { return plat::ClientToScreen(m_hWnd, point); }
    bool ScreenToClient(POINT* point) const { return plat::ScreenToClient(m_hWnd, point); }
    // The null rectangle stands for the whole client area.
    bool Invalidate(bool erase = true) const { return plat::InvalidateRect(m_hWnd, nullptr, erase); }
    bool UpdateWindow() const { return plat::UpdateWindow(m_hWnd); }

    // With no callback given, the ticks arrive as WM_TIMER messages, for the window's message map
    // to handle.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs) const { return plat::SetTimer(m_hWnd, id, elapseMs, nullptr); }
    bool KillTimer(UINT_PTR id) const { return plat::KillTimer(m_hWnd, id); }

    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    // The window uses the font without owning it, so the caller must keep it alive for as long as
    // it is set.
    void SetFont(HFONT font, bool redraw = true) const {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }

    HWND m_hWnd = nullptr;

private:
    bool Modify(int index, DWORD remove, DWORD add) const {
        const auto old = static_cast<DWORD>(GetWindowLongPtr(m_hWnd, index));
        // Removal comes first, so a bit named in both masks ends up set. With old 0110, remove
        // 0010 and add 1000, the value is 1100.
        const DWORD value = (old & ~remove) | add;
        if (value == old) {
            return false;
        }
        SetWindowLongPtr(m_hWnd, index, static_cast<LONG_PTR>(value));
        return true;
    }
};

}  // namespace plat

#pragma once

// What the window procedures of the controls share.

#include "platform/toolkit/text/Font.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace plat::detail {

// A control's own state in its first extra slot (a class with cbWndExtra of at least one LONG_PTR): made as
// WM_NCCREATE arrives and freed as WM_NCDESTROY goes by; null before and from then on.
template <typename State>
State* ControlState(HWND hwnd, UINT message) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
    }
    auto* state = reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        delete state;
        return nullptr;
    }
    return state;
}

// Registers a control class whose windows keep their state with ControlState.
inline bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT style = 0) {
    WNDCLASS control;
    control.style = style;
    control.lpfnWndProc = proc;
    control.cbWndExtra = sizeof(LONG_PTR);
    control.lpszClassName = name;
    return RegisterClass(&control);
}

// A message that changes the control's look (its text, its enabled state): the default handling, then a repaint.
inline LRESULT ChangeAndRedraw(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
    InvalidateRect(hwnd, nullptr, true);
    return result;
}

// WM_SETFONT: keeps the font in `slot` and repaints when lParam asks.
inline LRESULT SetControlFont(HWND hwnd, HFONT& slot, WPARAM wParam, LPARAM lParam) {
    slot = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(static_cast<std::uintptr_t>(lParam))) {
        InvalidateRect(hwnd, nullptr, true);
    }
    return 0;
}

// WM_PAINT: `paint(dc)` between BeginPaint and EndPaint.
template <typename Paint>
void PaintControl(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps)) {
        paint(ps.hdc);
        EndPaint(hwnd, &ps);
    }
}

}  // namespace plat::detail

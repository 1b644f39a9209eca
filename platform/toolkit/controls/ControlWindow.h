#pragma once

// What the window procedures of the controls share: their state in the first extra slot, their class
// registration, the ways they tell their parent, and their repaint and paint helpers. Used on the control's thread.

#include <optional>
#include <string>

#include "platform/toolkit/controls/CommonControls.h"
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

// A control procedure whose state is a `Data` (ControlState); `Handle` gets every message while the state exists.
// WM_PRINTCLIENT paints as WM_PAINT does, into the given device context.
// A state with a `font` keeps the WM_SETFONT font there (and `Handle` still sees WM_SETFONT, to lay itself out
// anew) and answers WM_GETFONT with it. `Paint` draws the whole client area, so the background is not erased.
template <class Data, LRESULT (*Handle)(HWND, Data&, UINT, WPARAM, LPARAM), void (*Paint)(HWND, const Data&, HDC)>
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Data* data = ControlState<Data>(hwnd, message);
    if (!data) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message == WM_PAINT) {
        PaintControl(hwnd, [&](HDC dc) { Paint(hwnd, *data, dc); });
        return 0;
    }
    if (message == WM_PRINTCLIENT) {
        if (wParam) {
            Paint(hwnd, *data, reinterpret_cast<HDC>(wParam));
        }
        return 0;
    }
    if constexpr (requires { data->font; }) {
        if (message == WM_GETFONT) {
            return reinterpret_cast<LRESULT>(data->font);
        }
        if (message == WM_SETFONT) {
            SetControlFont(hwnd, data->font, wParam, lParam);
        }
    }
    return Handle(hwnd, *data, message, wParam, lParam);
}

// Registers a control class with one extra slot for its state; true also when it is registered already.
bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle = 0);

// A message that changes the control's look (its text, its enabled state): the default handling, then a repaint.
inline LRESULT ChangeAndRedraw(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
    InvalidateRect(hwnd, nullptr, true);
    return result;
}

// WM_SETFONT, WM_GETFONT, WM_SETTEXT and WM_ENABLE as a control that draws its text and keeps its font in `font`
// handles them; nothing for any other message.
inline std::optional<LRESULT> HandleTextAndFont(HWND hwnd, HFONT& font, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFONT:
            return SetControlFont(hwnd, font, wParam, lParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font);
        case WM_SETTEXT:
        case WM_ENABLE:
            return ChangeAndRedraw(hwnd, message, wParam, lParam);
        default:
            return std::nullopt;
    }
}

DWORD StyleOf(HWND hwnd);
// Sets or clears style bits without any other effect.
void ChangeStyle(HWND hwnd, DWORD bits, bool on);

// WM_COMMAND with the control's identifier and `code`, sent to its parent.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY sent to the parent (or to `to` when given), with the control in the header; returns the answer.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code, HWND to = nullptr);

// Copies text into a caller's buffer of `capacity` characters, always terminated; returns the characters copied.
int CopyText(const std::wstring& text, wchar_t* buffer, std::size_t capacity);

// The description of a control's font: the one set with WM_SETFONT, else the message font.
LOGFONT FontOf(HFONT font);

}  // namespace plat::detail

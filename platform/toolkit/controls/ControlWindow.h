#pragma once

// What the controls share: their state object in the first extra slot, their class registration, and the ways
// they tell their parent. Used on the control's thread.

#include <string>

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Window.h"

namespace plat::detail {

// A control procedure whose state lives from WM_NCCREATE to WM_NCDESTROY in an object of type `Data`; `Handle`
// gets every other message while the state exists. A state with a `font` keeps the WM_SETFONT font there (and
// `Handle` still sees WM_SETFONT, to lay itself out anew) and answers WM_GETFONT with it.
template <class Data, LRESULT (*Handle)(HWND, Data&, UINT, WPARAM, LPARAM)>
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr int kDataSlot = 0;
    if (message == WM_NCCREATE) {
        SetWindowLongPtr(hwnd, kDataSlot, reinterpret_cast<LONG_PTR>(new Data));
    }
    auto* data = reinterpret_cast<Data*>(GetWindowLongPtr(hwnd, kDataSlot));
    if constexpr (requires { data->font; }) {
        if (data && message == WM_GETFONT) {
            return reinterpret_cast<LRESULT>(data->font);
        }
        if (data && message == WM_SETFONT) {
            data->font = reinterpret_cast<HFONT>(wParam);
        }
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, kDataSlot, 0);
        const LRESULT result = data ? Handle(hwnd, *data, message, wParam, lParam) : 0;
        delete data;
        return result;
    }
    return data ? Handle(hwnd, *data, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Registers a control class with one extra slot for its state; true also when it is registered already.
bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle = 0);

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

// Whether a point of the client area lies within a rectangle.
bool Contains(const RECT& rect, POINT point);

}  // namespace plat::detail

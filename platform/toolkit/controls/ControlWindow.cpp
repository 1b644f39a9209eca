/*
 * Shared plumbing for control window procedures: class registration, style bits, messages to the
 * parent, text copying and font lookup. The notifications use SendMessage, so the parent has
 * handled them by the time the helper returns.
 */
#include "platform/toolkit/controls/ControlWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {

bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle) {
    WNDCLASS windowClass;
    if (GetClassInfo(name, &windowClass)) {
        return true;
    }
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = proc;
    // ControlState keeps the pointer to a control's state in this slot, at offset 0.
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.lpszClassName = name;
    return RegisterClass(&windowClass);
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

void ChangeStyle(HWND hwnd, DWORD bits, bool on) {
    const DWORD style = StyleOf(hwnd);
    SetWindowLongPtr(hwnd, GWL_STYLE, on ? style | bits : style & ~bits);
}

void NotifyCommand(HWND control, WORD code) {
    SendMessage(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code, HWND to) {
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = code;
    // The header is passed by address and the send waits for the answer, so it can live on the
    // caller's stack.
    return SendMessage(to ? to : GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

int CopyText(const std::wstring& text, wchar_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    // One place is kept for the terminator: "Hello" with capacity 4 copies "Hel" and returns 3.
    // The check for zero above keeps this subtraction from wrapping round.
    const std::size_t copied = std::min(text.size(), capacity - 1);
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}

LOGFONT FontOf(HFONT font) {
    LOGFONT description;
    // A null handle and a font that cannot be described both fall back to the message font.
    if (!font || !GetFontInfo(font, &description)) {
        description = MessageFont();
    }
    return description;
}

}  // namespace plat::detail

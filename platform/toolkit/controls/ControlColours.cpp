/*
 * Answers two questions a control has while painting, which brush to use and which keyboard cues
 * to hide, by sending messages and reading the result.
 */
#include "platform/toolkit/controls/ControlColours.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::detail {

HBRUSH ControlBrush(HWND control, HDC dc, UINT message) {
    const HWND parent = GetParent(control);
    const auto wParam = reinterpret_cast<WPARAM>(dc);
    const auto lParam = reinterpret_cast<LPARAM>(control);
    LRESULT brush = parent ? SendMessage(parent, message, wParam, lParam) : 0;
    // Zero means no parent or no brush from it, so the default handling of the same message
    // decides.
    if (!brush) {
        brush = DefWindowProc(parent, message, wParam, lParam);
    }
    return reinterpret_cast<HBRUSH>(brush);
}

WORD HiddenCues(HWND control) {
    return static_cast<WORD>(SendMessage(control, WM_QUERYUISTATE, 0, 0));
}

}  // namespace plat::detail

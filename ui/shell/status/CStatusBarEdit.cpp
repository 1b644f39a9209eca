#include "ui/shell/status/CStatusBarEdit.h"

#include "foundation/PostMessageRetry.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

bool EndsEditing(WPARAM key) {
    return key == VK_RETURN || key == VK_ESCAPE;
}

}  // namespace

LRESULT CStatusBarEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            if (EndsEditing(wParam)) {
                PostEnd(wParam == VK_RETURN);
                return 0;
            }
            break;
        case WM_CHAR:
            // The character of the key that ends the editing never reaches the text: a multi-line box would take
            // Enter's as a line break into the message being committed.
            if (EndsEditing(wParam)) {
                return 0;
            }
            break;
        case WM_KILLFOCUS:
            PostEnd(true);
            break;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

void CStatusBarEdit::PostEnd(bool commit) const {
    PostMessageRetry(GetParent(m_hWnd), kMessage, 0, commit ? 1 : 0, kPostBudget);
}

/*
 * Derives the rectangles of two stacked panes from one position, the bar's thickness and the
 * splitter's own size. Moving the bar, changing its thickness and resizing each clamp the position
 * and then call UpdatePanes, which moves the child windows. A drag is a series of SetSplitterPos
 * calls between button down and the loss of the mouse capture. Pane handles may be null and are
 * then skipped.
 */
#include "ui/kit/controls/CSplitterWindow.h"

#include <algorithm>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace {

constexpr const wchar_t* kClassName = L"TalvikSplitterWindow";

}  // namespace

bool CSplitterWindow::Register() {
    return RegisterKitClass(kClassName, 0, LoadCursor(IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
}

HWND CSplitterWindow::Create(HWND parent, const RECT& rect, DWORD extendedStyle, UINT id) {
    if (!Register()) {
        return nullptr;
    }
    m_extendedStyle = extendedStyle;
    // Has to be set before the window exists, because OnSize measures the bottom pane from the old
    // size. Starting from zero, a first WM_SIZE with kKeepBottomPane would push the bar to the
    // bottom.
    m_size = {rect.right - rect.left, rect.bottom - rect.top};
    return CreateKitWindow(kClassName, 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent, id);
}

void CSplitterWindow::SetSplitterPanes(HWND top, HWND bottom) {
    m_top = top;
    m_bottom = bottom;
    UpdatePanes();
}

void CSplitterWindow::SetSplitterPos(int position) {
    m_position = Clamped(position);
    UpdatePanes();
}

void CSplitterWindow::SetBarThickness(int thickness) {
    m_bar = std::max(1, thickness);
    // A thicker bar leaves less room: at height 100, position 96 drops to 90 when the bar grows to
    // 10.
    m_position = Clamped(m_position);
    UpdatePanes();
}

RECT CSplitterWindow::GetBarRect() const {
    return RECT{0, m_position, m_size.cx, m_position + m_bar};
}

int CSplitterWindow::Clamped(int position) const {
    // At height 100 with a bar of 4 the position ends at 96. The inner max keeps the upper bound
    // from falling below 0 in a splitter lower than its bar, since std::clamp needs ordered
    // bounds.
    return std::clamp(position, 0, std::max(0, static_cast<int>(m_size.cy) - m_bar));
}

void CSplitterWindow::OnSize(int width, int height) {
    // Must be read before m_size changes. With height 100, position 60 and bar 4 the bottom pane
    // is 36; growing to 150 then moves the bar to 110, or leaves it at 60 without the style.
    const int bottomPane = m_size.cy - m_position - m_bar;
    m_size = {width, height};
    if (m_extendedStyle & kKeepBottomPane) {
        m_position = height - m_bar - bottomPane;
    }
    m_position = Clamped(m_position);
    UpdatePanes();
}

void CSplitterWindow::UpdatePanes() {
    if (m_top) {
        MoveWindow(m_top, 0, 0, m_size.cx, m_position, true);
    }
    if (m_bottom) {
        const int top = m_position + m_bar;
        MoveWindow(m_bottom, 0, top, m_size.cx, std::max(0, static_cast<int>(m_size.cy) - top), true);
    }
}

LRESULT CSplitterWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The panes' notifications are meant for the window that holds the splitter.
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_DRAWITEM:
            // The parent's answer is returned as well, so a brush it gives for a colour message
            // reaches the pane.
            return SendMessage(GetParent(m_hWnd), message, wParam, lParam);
        case WM_SIZE:
            OnSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_LBUTTONDOWN: {
            const int y = GET_Y_LPARAM(lParam);
            if (y >= m_position && y < m_position + m_bar) {
                m_dragging = true;
                // Keeps the bar from jumping to the cursor: a press at 62 on a bar at 60 stores 2,
                // and a move to 80 sets 78.
                m_grab = y - m_position;
                // Capture keeps the moves coming outside the splitter, where y may be negative;
                // the clamp handles that.
                SetCapture(m_hWnd);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_dragging) {
                SetSplitterPos(GET_Y_LPARAM(lParam) - m_grab);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (m_dragging) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here and must
                // find no drag to end. Capture lost to another window ends the drag the same way.
                m_dragging = false;
                if (message == WM_LBUTTONUP) {
                    ReleaseCapture();
                }
            }
            return 0;
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

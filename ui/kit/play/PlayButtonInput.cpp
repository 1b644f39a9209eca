/*
 * Turns the play button's window messages into focus moves and callback calls. A mouse press
 * remembers its sub-button in m_pressed and captures the mouse, moves update what is under it, and
 * the release calls Press if both agree. Keys go through OnKeyDown, which walks m_focused or
 * presses it directly. Messages whose case ends in break also reach DefaultProc; the others are
 * finished here.
 */
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "ui/kit/controls/DialogKeys.h"
#include "ui/kit/play/CPlayButton.h"

using namespace plat;

namespace {

POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

}  // namespace

LRESULT CPlayButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM:
            return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        case WM_ERASEBKGND:
            // OnDrawItem covers the whole client area, so erasing first would only flicker.
            return 1;
        case WM_GETDLGCODE:
            return kit::WantAllKeysButEscape(lParam);
        case WM_SETFOCUS:
            OnSetFocus(reinterpret_cast<HWND>(wParam));
            break;
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnMousePress(message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(PointOf(lParam));
            break;
        case WM_LBUTTONUP:
            OnMouseRelease(PointOf(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            // Capture going to another window, or to none, cancels the press; a change that names
            // this window itself leaves it standing.
            if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
                m_pressed = kNone;
            }
            break;
        case WM_SIZE:
            // The next OnDrawItem then makes a buffer of the new size.
            DropBuffer();
            break;
        case WM_DESTROY:
            DropBuffer();
            m_focusFromMouse = m_inPress = false;
            break;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

// Coming back from the next control (Shift+Tab) lands on Next, anything else on Previous.
void CPlayButton::OnSetFocus(HWND previous) {
    const HWND parent = GetParent(m_hWnd);
    const HWND after = parent ? GetNextDlgTabItem(parent, m_hWnd, false) : nullptr;
    // The test of previous matters when both are null, as with no parent: the focus then goes to
    // Previous, not Next.
    m_focused = previous && previous == after ? kNext : kPrevious;
    m_focusFromMouse = m_inPress;
    UpdateWindowText();
}

void CPlayButton::OnMousePress(UINT message, WPARAM wParam, LPARAM lParam) {
    // Both are set before DefaultProc and SetFocus, because WM_SETFOCUS arrives inside those calls
    // and OnSetFocus copies m_inPress into m_focusFromMouse. If the control already has the focus,
    // no such message comes and the value set here stands.
    m_focusFromMouse = m_inPress = true;
    m_lastPoint = PointOf(lParam);
    m_pressed = m_underMouse = HitTest(m_lastPoint);
    DefaultProc(message, wParam, lParam);
    SetFocus(m_hWnd);
    SetCapture(m_hWnd);
    m_inPress = false;
    if (message == WM_LBUTTONDBLCLK) {
        Repaint();
    }
}

void CPlayButton::OnMouseMove(POINT point) {
    m_lastPoint = point;
    if (GetCapture() != m_hWnd) {
        return;
    }
    const int under = HitTest(point);
    // Only crossing into or out of a sub-button changes the picture, so moves within one cause no
    // repaint.
    if (under != m_underMouse) {
        m_underMouse = under;
        Repaint();
    }
}

// A press counts when the mouse is let go over the sub-button it started on.
void CPlayButton::OnMouseRelease(POINT point) {
    m_lastPoint = point;
    if (IsWindowEnabled(m_hWnd)) {
        const int under = HitTest(point);
        if (under != kNone && under == m_pressed) {
            // This comes before ReleaseCapture, whose WM_CAPTURECHANGED clears m_pressed. The
            // repaint at the end then shows the button released.
            Press(under);
        }
        if (GetCapture() == m_hWnd) {
            ReleaseCapture();
        }
    }
    Repaint(true);
}

void CPlayButton::Press(int subButton) {
    if (!IsWindowEnabled(m_hWnd) || !m_callback) {
        return;
    }
    switch (subButton) {
        case kPrevious:
            m_callback->OnPrevious();
            break;
        case kPlayPause:
            m_callback->OnPlayPause();
            break;
        case kNext:
            m_callback->OnNext();
            break;
        default:
            return;
    }
    Repaint();
}

void CPlayButton::OnKeyDown(WPARAM key) {
    if (const int direction = kit::WalkDirection(key)) {
        Walk(direction > 0);
    } else if (key == VK_SPACE || key == VK_RETURN) {
        Press(m_focused);
    }
}

// Within the strip the focus moves from sub-button to sub-button; past its ends it leaves for the dialog's tab
// stop before or after the control.
void CPlayButton::Walk(bool forward) {
    // From Next (3) forward gives 4, outside the strip, so the focus leaves. With no other tab
    // stop to go to, m_focused stays as it was.
    const int next = m_focused + (forward ? 1 : -1);
    if (next >= kPrevious && next <= kNext) {
        m_focused = next;
    } else if (const HWND target = kit::AdjacentTabStop(m_hWnd, forward)) {
        SetFocus(target);
        return;
    }
    Repaint();
    UpdateWindowText();
}

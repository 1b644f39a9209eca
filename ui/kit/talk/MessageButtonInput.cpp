/*
 * Turns mouse, keyboard and pointer messages into talk presses and releases. A mouse press starts
 * in OnMousePress, which takes the capture, follows the drag in OnMouseMove and ends in
 * OnCaptureChanged, with m_lastPoint carrying the position between them. Keys start a talk through
 * Toggle and end it through Release, while pointer messages go through SyncPressedState.
 * m_pressSource records what started the press, so that a key-up or a loss of focus does not end a
 * press made with the mouse.
 */
#include "client/CClient.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/controls/DialogKeys.h"
#include "ui/kit/talk/CMessageButton.h"

using namespace plat;

namespace {

// Set in a key-down's flags when the key was down already: an auto-repeat.
constexpr LPARAM kRepeatBit = LPARAM(1) << 30;

// The coordinates are signed, because a captured mouse can report points left of or above the
// button: a low word of 0xFFFB gives x = -5.
POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool IsTalkKey(WPARAM key) {
    return key == VK_RETURN || key == VK_SPACE;
}

}  // namespace

LRESULT CMessageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            m_buffer.Destroy();
            m_mouseActivation = m_hideFocusCue = false;
            ReleaseAccessible();
            break;
        case WM_SIZE:
            // Paint sizes the buffer only when it has no bitmap, so the old one must go before the
            // new size can take effect.
            m_buffer.Destroy();
            break;
        case WM_SETFOCUS:
            // OnMousePress sets m_mouseActivation around its SetFocus call, so focus gained by a
            // click hides the cue and focus gained otherwise shows it.
            m_hideFocusCue = m_mouseActivation;
            break;
        case WM_KILLFOCUS:
            // The key-up will go to whichever window has the focus by then, so a talk held by a
            // key must end here.
            if (m_pressSource == kKeyboard) {
                Release(false);
            }
            break;
        case WM_ERASEBKGND:
            // Paint fills the whole client area through its buffer, so erasing first would only
            // cause flicker.
            return 1;
        case WM_DRAWITEM:
        case OCM_DRAWITEM:
            return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        case WM_GETOBJECT: {
            bool handled = false;
            const LRESULT object = OnGetObject(wParam, lParam, handled);
            if (handled) {
                return object;
            }
            break;
        }
        case WM_GETDLGCODE:
            return kit::WantAllKeysButEscape(lParam);
        case WM_KEYDOWN:
            OnKeyDown(wParam, lParam);
            return 0;
        case WM_KEYUP:
            if (IsTalkKey(wParam) && m_pressSource == kKeyboard) {
                Release(false);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (OnMouseMove(PointOf(lParam))) {
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double-click and has to count as a press
        // like the first.
        case WM_LBUTTONDBLCLK:
            OnMousePress(message, wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
            // Stored before ReleaseCapture, which sends WM_CAPTURECHANGED at once:
            // OnCaptureChanged judges the release by this point.
            m_lastPoint = PointOf(lParam);
            if (IsWindowEnabled(m_hWnd) && GetCapture() == m_hWnd) {
                ReleaseCapture();  // the capture's end finishes the press
            }
            Repaint(true);
            break;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_POINTERUPDATE:
            return 0;
        case WM_POINTERDOWN: {
            // Pointer messages carry screen coordinates, unlike the mouse messages above, while
            // OnLockStrip expects client ones.
            POINT point = PointOf(lParam);
            ScreenToClient(m_hWnd, &point);
            SyncPressedState(true, OnLockStrip(point));
            return 0;
        }
        case WM_POINTERUP:
        case WM_POINTERCAPTURECHANGED:
            SyncPressedState(false, OnLockStrip(m_lastPoint));
            return 0;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

// A mouse press hides the focus cue; the button's own procedure sees the press only when it starts one.
void CMessageButton::OnMousePress(UINT message, WPARAM wParam, LPARAM lParam) {
    m_hideFocusCue = true;
    const bool activation = m_mouseActivation;
    m_mouseActivation = true;
    m_lastPoint = PointOf(lParam);
    m_pressSource = kMouse;
    bool lockTurnedOff = false;
    const bool capture = HandlePress(OnLockStrip(m_lastPoint), kMouse, &lockTurnedOff, nullptr) && !lockTurnedOff;
    if (capture) {
        DefaultProc(message, wParam, lParam);
    }
    if (GetFocus() != m_hWnd) {
        SetFocus(m_hWnd);
    }
    if (capture) {
        SetCapture(m_hWnd);
    }
    m_mouseActivation = false;
    UpdateWindow(m_hWnd);
    m_mouseActivation = activation;
}

// Dragging onto the lock strip (or off it) while the press holds the mouse.
bool CMessageButton::OnMouseMove(POINT point) {
    m_lastPoint = point;
    if (GetCapture() != m_hWnd || m_voxLock) {
        return false;
    }
    const bool hot = OnLockStrip(point) && !m_latched;
    if (hot != m_lockHot) {
        m_lockHot = hot;
        // With voice activation enabled, reaching the strip sets m_voxLock, and the check above
        // then ignores the moves that follow, so wavering at the strip's edge does not flip the
        // switch back and forth.
        if (VoxEnabled()) {
            m_voxLock = m_lockHot;
            m_client->SetVoxSwitch(m_lockHot, true);
        }
        Repaint();
    }
    return true;
}

// The end of a mouse press: released over the lock strip it latches, elsewhere it stops.
void CMessageButton::OnCaptureChanged(HWND capture) {
    if (capture == m_hWnd || m_pressSource != kMouse) {
        return;
    }
    const bool overLock = OnLockStrip(m_lastPoint);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (!m_pressed && !m_lockHot) {
        m_latched = false;
    } else if (!m_latched && overLock && PtInRect(&client, m_lastPoint)) {
        if (VoxEnabled()) {
            if (m_pressed) {
                DisableUnlessAllowed();
                CallRelease();
            }
            m_pressed = false;
        }
        m_latched = true;
    } else {
        if (m_pressed) {
            DisableUnlessAllowed();
            m_pressed = false;
            CallRelease();
        }
        m_latched = false;
        // When m_voxLock is set and the mouse is let go off the strip, both flags stay set and the
        // strip keeps its lit frame.
        if (!m_voxLock || overLock) {
            m_lockHot = m_voxLock = false;
        }
    }
    m_pressSource = kNoSource;
    Repaint();
}

void CMessageButton::OnKeyDown(WPARAM key, LPARAM flags) {
    // A held key sends key-down again and again; only the first may call Toggle. The source is set
    // beforehand so that the matching key-up or a loss of focus can end the talk.
    if (IsTalkKey(key) && !(flags & kRepeatBit)) {
        m_hideFocusCue = false;
        m_pressSource = kKeyboard;
        Toggle(false);
    }
    if (const int direction = kit::WalkDirection(key)) {
        MoveFocus(direction > 0);
    }
}

// The next tab stop within the parent, else the one after the parent within the grandparent.
void CMessageButton::MoveFocus(bool forward) {
    if (const HWND next = kit::AdjacentTabStop(m_hWnd, forward)) {
        SetFocus(next);
    } else {
        Repaint();
    }
}

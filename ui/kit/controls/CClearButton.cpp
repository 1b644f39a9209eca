/*
 * Turns a button window into a small image button that does its own press tracking. Mouse messages
 * set m_pressed and force a repaint; the parent gets WM_DRAWITEM and reflects it to OnDrawItem,
 * which composes background and frame in m_buffer and copies the result out. LoadImage has to
 * succeed first, because the frame size is also the area that counts as a click.
 */
#include "ui/kit/controls/CClearButton.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/PngResource.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

using namespace plat;

bool CClearButton::LoadImage(bool highDpi) {
    HBITMAP strip = LoadPngResource(highDpi ? kHighDpiImage : kImage, CLR_NONE, false);
    if (!m_image.SetBitmap(strip)) {
        return false;
    }
    m_image.SetFrameWidth(m_image.GetBitmapWidth());
    // Two frames stacked: a strip of 16 by 32 gives frames of 16 by 16, frame 0 normal and frame 1
    // pressed.
    m_image.SetFrameHeight(m_image.GetBitmapHeight() / 2);
    return true;
}

bool CClearButton::CursorOverImage() const {
    POINT point = GetCursorPos();
    ScreenToClient(GetHwnd(), &point);
    const RECT image{0, 0, m_image.GetFrameWidth(), m_image.GetFrameHeight()};
    return PtInRect(&image, point);
}

void CClearButton::Repaint() {
    InvalidateRect(GetHwnd(), nullptr, false);
    UpdateWindow(GetHwnd());
}

void CClearButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    // The buffer is made on demand; WM_SIZE throws it away, so the next draw makes one of the new
    // size.
    if (!m_buffer.GetBitmap() && !m_buffer.SetSize(client.right, client.bottom)) {
        return;
    }
    const HDC buffer = m_buffer.GetDC();
    // Asks the parent for its edit-box brush, as if this window were an edit box, so the button
    // blends into the box around it. Without an answer the window colour is used.
    const auto brush = reinterpret_cast<HBRUSH>(SendMessage(
        GetParent(GetHwnd()), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(buffer), reinterpret_cast<LPARAM>(GetHwnd())));
    FillRect(buffer, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    m_image.DrawFrame(buffer, m_pressed && CursorOverImage() ? 1 : 0, 0, 0, 255);
    BitBlt(item.hDC, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
}

LRESULT CClearButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
        case WM_DESTROY:
            m_buffer.Destroy();
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:  // a quick second press is a press
            m_pressed = true;
            // Capture brings the moves and the release here even when the cursor leaves the
            // button. The default procedure is skipped, or the button class would track the click
            // itself and send a command of its own.
            SetCapture(GetHwnd());
            Repaint();
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == GetHwnd()) {
                // While the button is held, the pressed frame shows or hides as the cursor enters
                // or leaves the image.
                Repaint();
            }
            return 0;
        case WM_LBUTTONUP: {
            const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT image{0, 0, m_image.GetFrameWidth(), m_image.GetFrameHeight()};
            const bool click = m_pressed && PtInRect(&image, point);
            // Cleared before the command goes out and before ReleaseCapture, which itself sends
            // WM_CAPTURECHANGED.
            m_pressed = false;
            if (click) {
                SendMessage(GetParent(GetHwnd()), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(GetHwnd())),
                            reinterpret_cast<LPARAM>(GetHwnd()));
            }
            ReleaseCapture();
            Repaint();
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (GetCapture() != GetHwnd()) {
                // Another window took the capture, so the press is dropped and a later release
                // does not click.
                m_pressed = false;
                Repaint();
            }
            return 0;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

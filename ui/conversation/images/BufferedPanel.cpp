/*
 * Paints a child window through a memory surface: a derived panel draws into the buffer and the
 * finished picture is copied to the screen in one step. The buffer is kept between paints and made
 * anew after a size change.
 */
#include "ui/conversation/images/BufferedPanel.h"

#include "platform/gdi/Blit.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

HWND BufferedPanel::CreatePanel(const wchar_t* className, HWND parent, const RECT& rect) {
    RegisterKitClass(className, 0, nullptr, nullptr);
    return CreateKitWindow(className, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, 0);
}

void BufferedPanel::Repaint() {
    if (GetHwnd()) {
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

LRESULT BufferedPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, so that Windows does not fill it before the paint
            // and cause flicker.
            return 1;
        case WM_SIZE:
            // The next Paint creates a buffer of the new size, since it does so whenever none
            // exists.
            m_buffer.Destroy();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (const HDC dc = BeginPaint(GetHwnd(), &ps)) {
                Paint(dc);
            }
            EndPaint(GetHwnd(), &ps);
            return 0;
        }
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

void BufferedPanel::Paint(HDC dc) {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    // An empty client area or a failed buffer skips this paint.
    if (client.right <= 0 || client.bottom <= 0 ||
        (!m_buffer.GetBitmap() && !m_buffer.SetSize(client.right, client.bottom))) {
        return;
    }
    PaintBuffer(m_buffer.GetDC(), client);
    BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer.GetDC(), 0, 0, SRCCOPY);
}

/*
 * Draws a strip animation through one off-screen frame bitmap that ticks and repaints share. Load
 * must come first; Tick then renders the next picture into the bitmap and shows it, while Paint
 * shows the same bitmap again without advancing.
 */
#include "ui/kit/wizards/WaitingAnimation.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace WIZARDS {

WaitingAnimation::~WaitingAnimation() {
    Release();
}

void WaitingAnimation::Load(HBITMAP strip) {
    Release();
    m_animation.SetBitmap(strip);
    // The frames are square, so the height serves as the width too. A strip without height leaves
    // no bitmap, and Tick then does nothing.
    const int size = m_animation.GetFrameHeight();
    if (size > 0) {
        m_frame = CreateCompatibleBitmap(nullptr, size, size);
    }
}

void WaitingAnimation::Tick(HWND page) {
    if (!m_frame) {
        return;
    }
    const int size = m_animation.GetFrameHeight();
    const HDC offscreen = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(offscreen, m_frame);
    const RECT all{0, 0, size, size};
    // The bitmap still holds the previous picture, which would show through transparent parts of
    // the next one.
    FillRect(offscreen, &all, GetSysColorBrush(COLOR_BTNFACE));
    m_animation.DrawAndAdvance(offscreen, 0, 0, 255);
    // The bitmap must leave this context, because ShowFrame selects it into another and a bitmap
    // fits in only one at a time.
    SelectObject(offscreen, old);
    DeleteDC(offscreen);
    m_drawn = true;
    const HDC dc = GetDC(page);
    ShowFrame(page, dc);
    ReleaseDC(page, dc);
}

void WaitingAnimation::Paint(HWND page) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(page, &paint);
    if (m_drawn) {
        ShowFrame(page, dc);
    }
    // BeginPaint and EndPaint run even with nothing to show; otherwise the region would stay
    // invalid and WM_PAINT would keep coming.
    EndPaint(page, &paint);
}

void WaitingAnimation::ShowFrame(HWND page, HDC dc) {
    const int size = m_animation.GetFrameHeight();
    RECT client{};
    GetClientRect(page, &client);
    const HDC offscreen = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(offscreen, m_frame);
    // Centres the frame: a client width of 300 and a size of 32 give x = 134.
    BitBlt(dc, (client.right - size) / 2, (client.bottom - size) / 2, size, size, offscreen, 0, 0, SRCCOPY);
    SelectObject(offscreen, old);
    DeleteDC(offscreen);
}

void WaitingAnimation::Release() {
    DeleteObject(m_frame);
    m_frame = nullptr;
    m_drawn = false;
}

}  // namespace WIZARDS

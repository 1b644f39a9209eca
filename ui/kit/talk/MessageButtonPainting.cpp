/*
 * Draws the button and decides where its lock strip lies. OnDrawItem hands the device context to
 * Paint, which composes background, talk image, lock image and focus cue in m_buffer and copies
 * the result in one step. Paint and the hit test OnLockStrip both take the strip's position from
 * LockLeft, so the area that reacts is the area drawn.
 */
#include <algorithm>

#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/talk/CMessageButton.h"

using namespace plat;

namespace {

// A narrowed talk image keeps this much of its left and right edges whole.
constexpr int kEdge = 15;
constexpr int kIdle = 0;
constexpr int kPressedFrame = 1;
constexpr int kDisabled = 2;

}  // namespace

// The lock strip sits at the right end, but never left of its own width nor right of the talk image's end.
int CMessageButton::LockLeft() const {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int lockWidth = m_lockImage.GetFrameWidth();
    // With a talk image 200 wide and a lock 40 wide, a client width of 300 gives 200, 180 gives
    // 140, and 60 gives 40.
    return std::min(m_talkImage.GetFrameWidth(), std::max(static_cast<int>(client.right) - lockWidth, lockWidth));
}

bool CMessageButton::OnLockStrip(POINT client) const {
    const int left = LockLeft();
    return client.x >= left && client.x < left + m_lockImage.GetFrameWidth() && client.y >= 0 &&
           client.y < m_lockImage.GetFrameHeight();
}

bool CMessageButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.hwndItem != m_hWnd) {
        return false;
    }
    Paint(item.hDC);
    return true;
}

void CMessageButton::Paint(HDC target) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The buffer is made on the first draw and again after WM_SIZE has destroyed it; if that
    // fails, nothing is drawn.
    if (!m_buffer.GetBitmap() && !m_buffer.SetSize(client.right, client.bottom)) {
        return;
    }
    const HDC buffer = m_buffer.GetDC();
    const HWND parent = GetParent(m_hWnd);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(buffer), reinterpret_cast<LPARAM>(parent)));
    FillRect(buffer, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));

    // A press under way keeps its pressed look even when talking is no longer allowed.
    const bool live = m_pressed || m_talkAllowed;
    const int talkFrame = !live ? kDisabled : m_pressed ? kPressedFrame : kIdle;
    const int lockFrame = !live ? kDisabled : m_lockHot ? kPressedFrame : kIdle;
    const int lockLeft = LockLeft();
    const int talkWidth = m_talkImage.GetFrameWidth();
    if (lockLeft < talkWidth) {
        // Narrowed: both edges whole, the centre cut to what is left between them.
        const int height = m_talkImage.GetFrameHeight();
        // With lockLeft 140 and a talk image 200 wide, middle is 110: the right edge goes to x =
        // 125 from source x = 185, and the centre to x = 15 from source x = 45. At lockLeft 30 or
        // less no centre is left to draw.
        const int middle = lockLeft - 2 * kEdge;
        m_talkImage.DrawFrameEx(buffer, talkFrame, 0, 0, kEdge, height, 255, 0, 0);
        m_talkImage.DrawFrameEx(buffer, talkFrame, lockLeft - kEdge, 0, kEdge, height, 255, talkWidth - kEdge, 0);
        if (middle > 0) {
            m_talkImage.DrawFrameEx(buffer, talkFrame, kEdge, 0, middle, height, 255, (talkWidth - middle) / 2, 0);
        }
    } else {
        m_talkImage.DrawFrame(buffer, talkFrame, 0, 0, 255);
    }
    m_lockImage.DrawFrame(buffer, lockFrame, lockLeft, 0, 255);
    if (GetFocus() == m_hWnd && !m_hideFocusCue) {
        // DrawFocusRect inverts pixels, so it relies on the background having been filled afresh
        // for this draw.
        RECT focus = client;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(buffer, &focus);
    }
    BitBlt(target, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
}

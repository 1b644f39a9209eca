#include <algorithm>

#include "contacts/CChannel.h"
#include "contacts/CItem.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/LayeredWindow.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/WindowPos.h"
#include "ui/shell/notify/CFadeNotify.h"

using namespace plat;

namespace {

// The space left and right of the muted-sender mark.
constexpr int kMutedSpace = 2;

int TextWidth(HFONT font, const std::wstring& text) {
    const HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    RECT rect{};
    DrawText(dc, text, &rect, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    DeleteDC(dc);
    return rect.right - rect.left;
}

// Draws the strip's current frame right-aligned at `right`, which moves left past it.
void DrawAtRight(HDC dc, CAnimation& strip, int centreY, LONG& right) {
    right -= strip.GetFrameWidth();
    strip.DrawCurrentFrame(dc, right, centreY - strip.GetFrameHeight() / 2, 255);
}

}  // namespace

// At the anchor when it lies within a monitor's work area, else at the bottom right of the primary work area.
RECT CFadeNotify::ComputeRect() const {
    if (m_anchor.x != kUnset && m_anchor.y != kUnset) {
        MONITORINFO info;
        const HMONITOR monitor = MonitorFromPoint(m_anchor, MONITOR_DEFAULTTONULL);
        if (monitor && GetMonitorInfo(monitor, &info) && info.rcWork.right >= m_anchor.x &&
            info.rcWork.bottom >= m_anchor.y) {
            return {m_anchor.x - m_width, m_anchor.y - m_height, m_anchor.x, m_anchor.y};
        }
    }
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    return {work.right - m_width, work.bottom - m_height, work.right, work.bottom};
}

// The title's box: its own width, but half of it for a title wider than twice the background, and never more
// than twice the background.
int CFadeNotify::LayoutWidth(const std::wstring& title) const {
    const int background = m_background.GetSize().cx;
    int box = TextWidth(m_font, title);
    if (box >= 2 * background) {
        box /= 2;
        if (box >= 2 * background) {
            box = 2 * background;
        }
    }
    const int width = box + m_picture.GetFrameWidth() + m_receiving.GetFrameWidth() + 2 * kMargin;
    return std::min(width, 4 * background);
}

void CFadeNotify::Layout() {
    // A new notification cancels the pending auto-hide here, on the window's thread, rather than in Show.
    KillTimer(m_hWnd, kHideTimer);
    m_font = GetStockFont(DEFAULT_GUI_FONT);
    bool fadeIn = false;
    {
        const std::lock_guard lock(m_lock);
        m_width = LayoutWidth(m_title);
        m_height = m_background.GetSize().cy;
        m_surface.SetSize(m_width, m_height);
        DrawBackground(m_surface.GetDC());
        m_surface.GetAlpha(m_alphaBytes);
        fadeIn = m_alpha == 0;
    }
    if (fadeIn) {
        SetTimer(m_hWnd, kFadeTimer, kFadeMs, nullptr);
    }
    const RECT rect = ComputeRect();
    SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Paint();
}

// The background's ends as they are and its middle stretched over the rest, alpha and all.
void CFadeNotify::DrawBackground(HDC dc) const {
    const SIZE size = m_background.GetSize();
    const HDC source = m_background.GetDC();
    BitBlt(dc, 0, 0, kSlice, m_height, source, 0, 0, SRCCOPY);
    BitBlt(dc, m_width - kSlice, 0, kSlice, m_height, source, size.cx - kSlice, 0, SRCCOPY);
    StretchBlt(dc, kSlice, 0, m_width - 2 * kSlice, m_height, source, kSlice, 0, size.cx - 2 * kSlice, size.cy,
               SRCCOPY);
}

// Skipped when the lock is busy rather than waited for; the next tick paints.
void CFadeNotify::Paint() {
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    m_anchor = {window.right, window.bottom};
    const std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock || !m_surface.IsValid()) {
        return;
    }
    const HDC dc = m_surface.GetDC();
    DrawBackground(dc);
    PaintContent(dc);
    // The text's drawing leaves the alpha opaque: the background's comes back before the colours are weighed.
    m_surface.SetAlphaChannel(m_alphaBytes);
    m_surface.Premultiply();
    const POINT position{window.left, window.top};
    const SIZE size{m_width, m_height};
    const POINT origin{0, 0};
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = m_alpha;
    blend.AlphaFormat = AC_SRC_ALPHA;
    UpdateLayeredWindow(m_hWnd, nullptr, &position, &size, dc, &origin, 0, &blend, ULW_ALPHA);
}

// The picture at the left; the state icons at the right end of the text box; the title (outside text: never a
// prefix) on one line between them.
void CFadeNotify::PaintContent(HDC dc) {
    m_picture.DrawFrame(dc, m_pictureFrame, 0, (m_height - m_picture.GetFrameHeight()) / 2, 255);
    RECT box{m_picture.GetFrameWidth(), 0, m_width - kMargin, m_height};
    if (m_item) {
        DrawStateIcons(dc, *m_item, m_height / 2, box.right);
    }
    SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, m_title, &box, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CFadeNotify::DrawStateIcons(HDC dc, const BUDDY_::CItem& item, int centreY, LONG& right) {
    const bool receiving = item.HasIncomingActivity();
    const bool sending = item.IsOutgoingRecipient() && item.IsConnectPending();
    const bool connected = item.IsOutgoingRecipient() && !item.IsConnectPending();
    if (!receiving && !sending && !connected) {
        return;
    }
    if (connected) {
        DrawAtRight(dc, m_connected, centreY, right);
    } else if (sending) {
        DrawAtRight(dc, m_sending, centreY, right);
    }
    if (receiving) {
        const auto* channel = dynamic_cast<const BUDDY_::CChannel*>(&item);
        if (!m_sender.empty() && channel && channel->IsUserMutedLocally(m_sender)) {
            right -= kMutedSpace;
            DrawAtRight(dc, m_muted, centreY, right);
            right -= kMutedSpace;
        }
        DrawAtRight(dc, m_receiving, centreY, right);
    }
    right -= kMargin;
}

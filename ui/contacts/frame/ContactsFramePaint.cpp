/*
 * Paints the window's own area and drives its animations. OnPaint chooses between the signing-out
 * splash, the gateway's status lines and a plain background, in that order of precedence.
 * SetSigningOut and SetGatewayStatusText store the state that OnPaint reads and then invalidate
 * the window. The splash and the row markers each have a timer, and the Step methods move their
 * frames on. The gateway text is shared under m_gatewayLock.
 */
#include <algorithm>

#include "client/CClient.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/frame/ContactTexts.h"
#include "ui/contacts/frame/GatewayLines.h"
#include "ui/contacts/rows/CContactDrawing.h"

// The window's painting: the signing-out splash, the gateway's status lines, the background; and the animations.

using namespace plat;

namespace {

constexpr int kSplashTextHeight = 50;

// Skips an empty or inverted band, so callers can pass computed edges that have crossed in a small
// window.
void FillBand(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
    if (right > left && bottom > top) {
        const RECT band{left, top, right, bottom};
        FillRect(dc, &band, brush);
    }
}

// The height of a blank stands for the height of a line in this font. The previous font is
// selected back before returning, as the caller goes on using the context.
int LineHeightOf(HDC dc, HFONT font) {
    const HFONT previous = SelectObject(dc, font);
    SIZE blank{};
    GetTextExtentPoint32(dc, L" ", &blank);
    SelectObject(dc, previous);
    return blank.cy;
}

}  // namespace

LRESULT CContactsTabbedDlg::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint;
    const HDC dc = plat::BeginPaint(m_hWnd, &paint);
    if (!dc) {
        return 0;
    }
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    // The window is asked for its brush as a dialog would be. The brush is borrowed here and must
    // not be deleted.
    const auto background = reinterpret_cast<HBRUSH>(
        plat::SendMessage(m_hWnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
    if (m_signingOut) {
        PaintSplash(dc, client, background);
    } else if (m_client.IsGatewayMode()) {
        PaintGateway(dc, client, background);
    } else {
        FillRect(dc, &client, background);
    }
    plat::EndPaint(m_hWnd, &paint);
    return 0;
}

// The splash logo's current frame centred, the "signing out" line under it.
void CContactsTabbedDlg::PaintSplash(HDC dc, const RECT& client, HBRUSH background) {
    FillRect(dc, &client, background);
    const int width = m_splashLogo.GetFrameWidth();
    const int height = m_splashLogo.GetFrameHeight();
    // StepSplash draws at the same centred position; the two formulas have to stay alike or the
    // logo jumps between a repaint and a timer step.
    m_splashLogo.DrawCurrentFrame(dc, (client.right - width) / 2, (client.bottom - height) / 2, 255);
    RECT text = SplashTextRect(dc, client);
    // The text borrows the font of the window's first child.
    const HWND first = plat::GetWindow(m_hWnd, GW_CHILD);
    const auto font = reinterpret_cast<HFONT>(plat::SendMessage(first, WM_GETFONT, 0, 0));
    const HFONT previous = SelectObject(dc, font);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));  // the colour of the window's background brush
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, m_texts[contactsui::kSigningOut], &text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, previous);
}

// Measured once: the initial width less 10, under the logo, centred.
RECT CContactsTabbedDlg::SplashTextRect(HDC, const RECT& client) {
    // A left edge of -1 means not measured; OnSize sets it, so the next paint measures again. With
    // an initial width of 210, a client area of 300 by 400 and a logo 100 high, the width is 200
    // and the rectangle runs from 50, 250 to 250, 300.
    if (m_splashText.left == -1) {
        const int width = m_initialSize.cx - 10;
        const int top = (client.bottom + m_splashLogo.GetFrameHeight()) / 2;
        m_splashText = {(client.right - width) / 2, top, (client.right + width) / 2, top + kSplashTextHeight};
    }
    return m_splashText;
}

// Headings centred in bold, keys left and values right in the regular font, from below the banner down to the
// last line that fits.
void CContactsTabbedDlg::PaintGateway(HDC dc, const RECT& client, HBRUSH background) {
    // The background is filled band by band, each just before its text, instead of all at once.
    // Together the bands cover the client area outside the banner, which lets SetGatewayStatusText
    // invalidate without erasing and keeps flicker down.
    const HFONT regular = m_drawing->GetRegularFont();
    const HFONT bold = m_drawing->GetBoldFont();
    const int line = LineHeightOf(dc, regular);
    const int margin = line;
    // The banner starts 3 pixels down. With a banner 40 high and lines of 16, the text begins at
    // 62 and the band filled below the banner runs from 43 to 62.
    int top = m_bannerShown ? m_bannerHeight + line + 6 : line;
    if (m_bannerShown) {
        FillBannerBands(dc, client, background);
        FillBand(dc, client.left, m_bannerHeight + 3, client.right, top, background);
    } else {
        FillBand(dc, client.left, client.top, client.right, top, background);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // Held until the method ends, so SetGatewayStatusText waits while the lines are drawn.
    const std::lock_guard lock(m_gatewayLock);
    for (const contactsui::GatewayLine& entry : contactsui::SplitGatewayText(m_gatewayText)) {
        // Only whole lines are drawn. In a client area 100 high with lines of 16 starting at 16,
        // five fit, the last from 80 to 96; the rest is filled after the loop.
        if (top + line > client.bottom) {
            break;
        }
        FillBand(dc, client.left, top, client.right, top + line, background);
        RECT area{client.left + margin, top, client.right - margin, top + line};
        if (entry.heading) {
            const HFONT previous = SelectObject(dc, bold);
            DrawText(dc, entry.key, &area, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            SelectObject(dc, previous);
        } else {
            const HFONT previous = SelectObject(dc, regular);
            SIZE value{};
            GetTextExtentPoint32(dc, entry.value, &value);
            DrawText(dc, entry.value, &area, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
            RECT key = area;
            // The value is drawn in full and the key gets what is left, less half a margin. With
            // an area from 16 to 184, a value 60 wide and a margin of 16, the key ends at 116. The
            // max keeps the rectangle from inverting when the value takes the whole line.
            key.right = std::max(key.left, area.right - value.cx - margin / 2);
            DrawText(dc, entry.key, &key, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            SelectObject(dc, previous);
        }
        top += line;
    }
    FillBand(dc, client.left, top, client.right, client.bottom, background);
}

// The 3 pixels above the banner and the 4 at its sides.
void CContactsTabbedDlg::FillBannerBands(HDC dc, const RECT& client, HBRUSH background) {
    // These numbers mirror where Layout places the banner, 3 down and 4 in from the sides, and
    // must change with it.
    FillBand(dc, client.left, client.top, client.right, client.top + 3, background);
    FillBand(dc, client.left, client.top + 3, client.left + 4, client.top + 3 + m_bannerHeight, background);
    FillBand(dc, client.right - 4, client.top + 3, client.right, client.top + 3 + m_bannerHeight, background);
}

void CContactsTabbedDlg::SetGatewayStatusText(const std::wstring& text) {
    {
        // The lock covers only the assignment and is released before the window is invalidated.
        // The text may be set before there is a window; the first paint then picks it up.
        const std::lock_guard lock(m_gatewayLock);
        m_gatewayText = text;
    }
    if (m_hWnd) {
        plat::InvalidateRect(m_hWnd, nullptr, false);
    }
}

void CContactsTabbedDlg::SetSigningOut(bool signingOut) {
    // The flag and the tabs are set even without a window, while the timer and the tab frame need
    // one.
    m_signingOut = signingOut;
    ForEachTab([signingOut](CContactsTabDlgBase& tab) { tab.SetSigningOut(signingOut); });
    if (!m_hWnd) {
        return;
    }
    if (signingOut) {
        plat::SetTimer(m_hWnd, kSplashTimer, 50, nullptr);
    } else {
        plat::KillTimer(m_hWnd, kSplashTimer);
    }
    // The tab frame would cover the splash, so it is hidden for as long as signing out lasts.
    plat::ShowWindow(m_tabFrame.GetHwnd(), signingOut ? SW_HIDE : SW_SHOW);
    plat::InvalidateRect(m_hWnd, nullptr, true);
}

// Draws straight to the window between paints, without invalidating it, so the background is not
// erased at each step.
void CContactsTabbedDlg::StepSplash() {
    const HDC dc = plat::GetDC(m_hWnd);
    if (!dc) {
        return;
    }
    RECT client{};
    plat::GetClientRect(m_hWnd, &client);
    m_splashLogo.DrawAndAdvance(dc, (client.right - m_splashLogo.GetFrameWidth()) / 2,
                                (client.bottom - m_splashLogo.GetFrameHeight()) / 2, 255);
    plat::ReleaseDC(m_hWnd, dc);
}

// The timer runs only while a marker the current tab shows has more than one frame.
void CContactsTabbedDlg::Redraw() {
    // GetActivity fills flags in the order of slots below: incoming, outgoing being set up,
    // outgoing connected. The second array only satisfies the call and is not read.
    unsigned char flags[3] = {0, 0, 0};
    unsigned char scratch[3] = {0, 0, 0};
    m_current->GetActivity(flags, scratch);
    const Slot slots[3] = {kIncoming, kOutgoingSetUp, kOutgoingConnected};
    bool animate = false;
    for (int i = 0; i < 3; ++i) {
        animate = animate || (flags[i] && GetAnimation(slots[i]).GetFrameCount() > 1);
    }
    // The timer is touched only on a change, so repeated calls do not restart its interval.
    // Without a window m_animating stays as it was, and a later call with a window still sees the
    // change.
    if (animate != m_animating && m_hWnd) {
        m_animating = animate;
        if (animate) {
            plat::SetTimer(m_hWnd, kAnimationTimer, 100, nullptr);
        } else {
            plat::KillTimer(m_hWnd, kAnimationTimer);
        }
    }
    m_current->Redraw();
}

void CContactsTabbedDlg::StepAnimations() {
    // All five markers advance together, though new messages and replay do not count in Redraw's
    // decision to run the timer.
    for (const Slot slot : {kNewMessages, kReplay, kIncoming, kOutgoingSetUp, kOutgoingConnected}) {
        GetAnimation(slot).NextFrame();
    }
    // Goes to the tab directly, so the timer decision is not taken again at every step.
    m_current->Redraw();
}

// Only the two outgoing markers go back to their first frame; the others keep their place.
void CContactsTabbedDlg::RewindAnimations() {
    for (const Slot slot : {kOutgoingSetUp, kOutgoingConnected}) {
        GetAnimation(slot).ResetFrame();
    }
}

void CContactsTabbedDlg::RedrawAll() {
    plat::InvalidateRect(m_hWnd, nullptr, true);
    // Only the current tab is repainted; the other tabs are not told.
    m_current->RepaintAll();
}

/*
 * Draws a button as the classic push button face with one frame of an image strip on top. The
 * constructor loads the strip, and the button must be subclassed before it can paint or take a
 * tooltip. WindowProc tracks the mouse in m_hovering and invalidates on entry and leave;
 * OnDrawItem combines that flag with the item state to choose the frame.
 */
#include "ui/kit/controls/CThemedBitmapButton.h"

#include "platform/gdi/FrameControl.h"
#include "platform/gdi/PngResource.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace {

// These values index both the frames of the strip and the flags array in OnDrawItem, so the three
// orders must agree.
enum Frame { kNormal = 0, kHot = 1, kPressed = 2, kDisabled = 3 };

}  // namespace

CThemedBitmapButton::CThemedBitmapButton(WORD image, bool hover) : m_hoverStyle(hover) {
    m_frames.SetBitmap(LoadPngResource(image, CLR_NONE, false));
}

void CThemedBitmapButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const bool hot = m_hoverStyle ? m_hovering : (item.itemState & ODS_FOCUS) != 0;
    // The first match wins: a disabled button never looks pressed or hot, and a held one looks
    // pressed even under the mouse.
    const int frame = (item.itemState & ODS_DISABLED)   ? kDisabled
                      : (item.itemState & ODS_SELECTED) ? kPressed
                      : hot                             ? kHot
                                                        : kNormal;
    const UINT flags[] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE};
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    const auto brush =
        reinterpret_cast<HBRUSH>(SendMessage(GetParent(GetHwnd()), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(item.hDC),
                                             reinterpret_cast<LPARAM>(GetParent(GetHwnd()))));
    FillRect(item.hDC, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    // The face covers the whole client area, so it has to be drawn before the frame.
    DrawFrameControl(item.hDC, &client, DFC_BUTTON, DFCS_BUTTONPUSH | flags[frame]);
    m_frames.DrawFrame(item.hDC, frame, 0, 0, 255);
}

bool CThemedBitmapButton::SetTooltip(const std::wstring& text) {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    return m_tooltip.Set(GetHwnd(), client, text);
}

LRESULT CThemedBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    m_tooltip.Relay(GetHwnd(), message, wParam, lParam);
    // Only notifications the tooltip answers stop here; others go on to DefaultProc.
    if (message == WM_NOTIFY && m_tooltip.Answer(lParam)) {
        return 0;
    }
    // The leave request is good for one WM_MOUSELEAVE, so each new entry makes it again, while
    // further moves inside cost no repaint.
    if (message == WM_MOUSEMOVE && !m_hovering) {
        m_hovering = true;
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = GetHwnd();
        TrackMouseEvent(&track);
        InvalidateRect(GetHwnd(), nullptr, false);
    } else if (message == WM_MOUSELEAVE) {
        m_hovering = false;
        InvalidateRect(GetHwnd(), nullptr, false);
    }
    return DefaultProc(message, wParam, lParam);
}

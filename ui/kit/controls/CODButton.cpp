/*
 * Paints a dialog's button from a strip of image frames and ignores presses outside the shape cut
 * from one of them. The button is subclassed first, then SetupImage loads the frames, and only
 * then does SetTooltip have a frame size to cover. DrawButton composes background, frame and focus
 * rectangle in a buffer kept between paints. WindowProc and DrawButton share m_noFocusRect, which
 * records whether the focus arrived during a mouse press.
 */
#include "ui/kit/controls/CODButton.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/PngResource.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/kit/drawing/CCornerRegions.h"
#include "ui/kit/drawing/CNineSliceBitmap.h"

using namespace plat;

namespace {

constexpr int kFrames = 3;
constexpr int kClickShapeFrame = 2;

}  // namespace

CODButton::CODButton(WORD image) : m_image(image) {}

CODButton::~CODButton() {
    if (m_clickRegion) {
        DeleteObject(m_clickRegion);
    }
}

void CODButton::SetupImage() {
    if (!GetHwnd() || !GetParent(GetHwnd())) {
        return;
    }
    m_frames.Clear();
    if (!m_frames.SetBitmap(LoadPngResource(m_image, CLR_NONE, false))) {
        return;
    }
    // A strip of 90 by 24 pixels gives three frames of 30 by 24.
    m_frames.SetFrameWidth(m_frames.GetBitmapWidth() / kFrames);
    m_frames.SetFrameHeight(m_frames.GetBitmapHeight());
    if (!m_clickRegion) {
        MakeClickRegion();
    }
    // Moves only the left edge of the focus rectangle inwards, by 7 pixels for a frame 30 wide;
    // the other insets stay at 2.
    m_insets.left = m_frames.GetFrameWidth() / 4;
}

// The pixels of frame 2 that are black (or clear) in its corners lie outside the button.
void CODButton::MakeClickRegion() {
    const int width = m_frames.GetFrameWidth();
    const int height = m_frames.GetFrameHeight();
    CNineSliceBitmap slices;
    CCornerRegions corners;
    // For a frame of 30 by 24 the cut gets 10 and 12. If either step fails the region stays null,
    // and InClickRegion then accepts every point.
    if (slices.Cut(m_frames.CopyFrameBitmap(kClickShapeFrame), width / 3, height / 2) &&
        corners.LoadFromSlices(slices)) {
        m_clickRegion = corners.MakeWindowRegion(width, height);
    }
}

bool CODButton::SetTooltip(const std::wstring& text) {
    return m_tooltip.Set(GetHwnd(), RECT{0, 0, m_frames.GetFrameWidth(), m_frames.GetFrameHeight()}, text);
}

int CODButton::GetFrameIndex(const DRAWITEMSTRUCT& item) {
    return (item.itemState & ODS_SELECTED) ? 1 : 0;
}

bool CODButton::DrawButton(const DRAWITEMSTRUCT& item) {
    if (!GetHwnd() || item.hwndItem != GetHwnd()) {
        return false;
    }
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    if (!m_buffer.GrowTo(client.right, client.bottom)) {
        // The item is this button's even though nothing could be painted, so the dialog must not
        // take it for another control's.
        return true;
    }
    const HDC buffer = m_buffer.GetDC();
    const HWND parent = GetParent(GetHwnd());
    // Asks the parent for its dialog background brush, so that the button's surroundings match the
    // dialog where the frame leaves them visible. The brush remains the parent's and is not
    // deleted here.
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(buffer), reinterpret_cast<LPARAM>(parent)));
    FillRect(buffer, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    m_frames.DrawFrame(buffer, GetFrameIndex(item), 0, 0, 255);
    if ((item.itemState & ODS_FOCUS) && !m_noFocusRect) {
        RECT focus{client.left + m_insets.left, client.top + m_insets.top, client.right - m_insets.right,
                   client.bottom - m_insets.bottom};
        DrawFocusRect(buffer, &focus);
    }
    BitBlt(item.hDC, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    return true;
}

bool CODButton::InClickRegion(LPARAM point) const {
    // The frame is drawn at 0, 0, so client coordinates can be tested against the region directly.
    return !m_clickRegion || PtInRegion(m_clickRegion, GET_X_LPARAM(point), GET_Y_LPARAM(point));
}

LRESULT CODButton::OnNotify(LPARAM lParam) {
    if (m_tooltip.Answer(lParam)) {
        return 0;
    }
    // Rebuilds the wParam of WM_NOTIFY, which by convention is the sender's id from the header.
    return DefaultProc(WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->idFrom, lParam);
}

LRESULT CODButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    m_tooltip.Relay(GetHwnd(), message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN: {
            // A press in a cut-away corner is not the button's; the focus a press gives shows no focus rectangle.
            m_inClick = true;
            // DefaultProc sets the focus while it handles the press, so WM_SETFOCUS arrives inside
            // this call and finds m_inClick true. A rejected press never gets there and so causes
            // neither focus nor a pressed look.
            const LRESULT result = InClickRegion(lParam) ? DefaultProc(message, wParam, lParam) : 0;
            m_inClick = false;
            return result;
        }
        case WM_SETFOCUS:
            // Focus that arrives outside a press finds m_inClick false, which brings the focus
            // rectangle back.
            m_noFocusRect = m_inClick;
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_NOTIFY:
            return OnNotify(lParam);
        case WM_DESTROY:
            // The buffer goes with the window, while the click region lives until the destructor.
            m_inClick = m_noFocusRect = false;
            m_buffer.Destroy();
            break;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

/*
 * Lays out the chat window's child controls, ties them to its edges and answers its sizing,
 * painting and colour messages. PlaceControls computes the first positions and creates the tab
 * strip, so it has to run before AnchorControls, which needs the strip's handle. From then on
 * OnSize hands each new client size to the positioner, which works from those anchors. The drawing
 * handlers deal with the controls they know and return one result for the message.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/kit/dialogs/SizingLimits.h"
#include "ui/kit/dialogs/WindowPlacement.h"

using namespace plat;

namespace {

constexpr int kGap = 2;
// Used when no split is stored. With a client height of 400, a list button 24 high and a bottom
// row of 26, rowTop is 372, the splitter is 346 high and the split falls at 248, which leaves 98
// for the input box and the bar.
constexpr int kSplitFromBottom = 100;

void Place(HWND control, int left, int top, int width, int height) {
    MoveWindow(control, left, top, width, height, true);
}

}  // namespace

// The list button in the top right corner beside the tab strip, the splitter below them down to the bottom row,
// and the bottom row from the right: Send, Alert and Image, the hint line filling the rest.
void CTextingDialog::PlaceControls() {
    RECT client{};
    GetClientRect(&client);
    const SIZE list = m_listButton.GetFrameSize();
    const int bottomRow = m_imageButton->GetFrameSize().cy;
    Place(m_listButton.GetHwnd(), client.right - list.cx - kGap, 0, list.cx, list.cy);
    m_tabs.Create(m_hWnd, RECT{kGap, 0, client.right - list.cx - kGap, list.cy}, WS_EX_CONTROLPARENT);
    const int rowTop = client.bottom - bottomRow - kGap;
    Place(m_splitter.GetHwnd(), kGap, list.cy, client.right - 2 * kGap, rowTop - list.cy - kGap);
    // Without a view the upper pane is null and the input box still gets its place.
    m_splitter.SetSplitterPanes(m_view ? m_view->Window() : nullptr, m_inputBox);
    // A stored split of 0 means that none was stored, so it can't stand for a real position.
    m_splitter.SetSplitterPos(m_storedSplit != 0 ? m_storedSplit : rowTop - list.cy - kSplitFromBottom);

    const HWND send = GetDlgItem(kSend);
    // Only the width of Send is taken from where it stands now; its height becomes that of the
    // bottom row.
    const RECT sendRect = kit::RectInParent(send, m_hWnd);
    const int sendLeft = client.right - kGap - (sendRect.right - sendRect.left);
    Place(send, sendLeft, rowTop, sendRect.right - sendRect.left, bottomRow);
    const int alertLeft = sendLeft - kGap - m_alertButton->GetFrameSize().cx;
    Place(m_alertButton->GetHwnd(), alertLeft, rowTop, m_alertButton->GetFrameSize().cx, bottomRow);
    // Each left edge derives from the one before. In a client 400 wide, with Send 60 and the other
    // two 30 wide, Send starts at 338, Alert at 306 and Image at 274, and the hint line runs from
    // 2 to 272.
    const int imageLeft = alertLeft - kGap - m_imageButton->GetFrameSize().cx;
    Place(m_imageButton->GetHwnd(), imageLeft, rowTop, m_imageButton->GetFrameSize().cx, bottomRow);
    Place(GetDlgItem(kHintLine), kGap, rowTop + 1, imageLeft - 2 * kGap, bottomRow - 2);

    m_tabs.SetTabFont(GetFont());
    m_tabs.SetTabAreaHeight(list.cy);
    // Comes after the font and the height, so that the layout is worked out with both.
    m_tabs.UpdateLayout();
}

void CTextingDialog::AnchorControls() {
    using P = CControlPositioner;
    m_positioner.Attach(m_hWnd);
    // A near and a far anchor on one axis stretch a control, while two equal ones keep its size
    // and only fix or move it. The splitter alone stretches both ways, so it takes up the change
    // in height.
    const auto anchor = [&](HWND control, int left, int right, int top, int bottom) {
        m_positioner.AddControl(control);
        m_positioner.SetKeepInside(control, false);
        m_positioner.SetHorizontalAnchor(control, left, right);
        m_positioner.SetVerticalAnchor(control, top, bottom);
    };
    anchor(m_tabs.GetHwnd(), P::kFollowNear, P::kFollowFar, P::kFollowNear, P::kFollowNear);
    anchor(m_listButton.GetHwnd(), P::kFollowFar, P::kFollowFar, P::kFollowNear, P::kFollowNear);
    anchor(GetDlgItem(kHintLine), P::kFollowNear, P::kFollowFar, P::kFollowFar, P::kFollowFar);
    for (const int button : {kImage, kAlert, kSend}) {
        anchor(GetDlgItem(button), P::kFollowFar, P::kFollowFar, P::kFollowFar, P::kFollowFar);
    }
    anchor(GetDlgItem(kTemplateBox), P::kFollowNear, P::kFollowFar, P::kFollowFar, P::kFollowFar);
    anchor(m_splitter.GetHwnd(), P::kFollowNear, P::kFollowFar, P::kFollowNear, P::kFollowFar);
}

LRESULT CTextingDialog::OnSize(UINT, WPARAM, LPARAM lParam, bool&) {
    // The low word is the client width and the high word its height: an lParam of 0x012C0190 gives
    // 400 by 300.
    m_positioner.Resize(
        RECT{0, 0, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))});
    return 0;
}

LRESULT CTextingDialog::OnSizing(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    // The system passes the rectangle being dragged, and a change to it in place alters the drag.
    // The dragged edge goes along in wParam, and the height is given no minimum of its own.
    kit::KeepMinimumSize(*reinterpret_cast<RECT*>(lParam), kMinimumWidth, 0, static_cast<UINT>(wParam));
    return 1;
}

// The display's window manager sizes the window itself: it is told the same least width.
LRESULT CTextingDialog::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool&) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = kMinimumWidth;
    return 0;
}

LRESULT CTextingDialog::OnPaint(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // A nonzero wParam leaves the painting to the default handling.
    if (wParam != 0) {
        handled = false;
        return 0;
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client{};
    GetClientRect(&client);
    // The window asks itself for its background brush, so a handler that colours the dialog
    // decides here too. The brush is not deleted, because this method doesn't own it.
    const auto brush = reinterpret_cast<HBRUSH>(
        plat::SendMessage(m_hWnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CTextingDialog::OnDrawItem(UINT, WPARAM, LPARAM lParam, bool&) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The list button decides for itself whether the item is its own; the other two are told apart
    // by their window handles.
    if (m_listButton.DrawButton(item)) {
        return 1;
    }
    if (item.hwndItem == m_alertButton->GetHwnd()) {
        m_alertButton->OnDrawItem(item);
    } else if (item.hwndItem == m_imageButton->GetHwnd()) {
        m_imageButton->OnDrawItem(item);
    }
    return 1;
}

LRESULT CTextingDialog::OnCtlColorStatic(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kHintLine)) {
        handled = false;
        return 0;
    }
    // The system owns this brush, so it must not be deleted.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
}

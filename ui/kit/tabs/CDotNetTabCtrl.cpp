/*
 * Runs a tab strip on the toolkit's tab control, which keeps layout, hit-testing and selection
 * while this class paints everything itself. Each item lives twice, in the toolkit and in m_items
 * under the same index, so insertions and deletions go to the toolkit first and to m_items only on
 * success. Room for icon and close button is reserved through the padding, and the painted item,
 * close button and tooltip areas are derived from the toolkit's item rectangles. Mouse messages
 * pass through WindowProc to the tooltips, hot tracking and close button before the toolkit sees
 * them.
 */
#include "ui/kit/tabs/CDotNetTabCtrl.h"

#include <algorithm>

#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "ui/kit/tabs/ITabResources.h"

using namespace plat;

namespace {

// The room from an item's left edge to its icon, between icon and title, and right of the title.
constexpr int kInset = 4;
// The toolkit's row stands this far below the strip's top.
constexpr int kRowMargin = 2;
// The close button's side at most.
constexpr int kCloseSide = 16;

// A null or unreadable font is measured as the default GUI font, so the padding always has a
// height to work with.
int TextHeight(HFONT font) {
    LOGFONT description;
    if (!font || !GetFontInfo(font, &description)) {
        GetFontInfo(GetStockFont(DEFAULT_GUI_FONT), &description);
    }
    return MeasureFont(description).tmHeight;
}

}  // namespace

// Only the bold font is made here and deleted here; m_font belongs to the caller.
CDotNetTabCtrl::~CDotNetTabCtrl() {
    if (m_bold) {
        DeleteFont(m_bold);
    }
}

HWND CDotNetTabCtrl::Create(HWND parent, const RECT& rect, UINT id) {
    const HWND strip = CreateWindowEx(0, WC_TABCONTROL, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, id, nullptr);
    if (!strip || !SubclassWindow(strip)) {
        return nullptr;
    }
    // The style is read at creation. Without a tips window UpdateTools and the relaying in
    // WindowProc do nothing.
    if (HasStyle(kStyleToolTips)) {
        m_tips.Create(strip);
    }
    return strip;
}

void CDotNetTabCtrl::SetTabResources(ITabResources* resources) {
    // The pointer is kept but not owned, and each paint uses it, so the object must stay alive
    // while it is set. With null there are no icons, badges or close button drawing.
    m_resources = resources;
    UpdatePadding();
}

void CDotNetTabCtrl::SetFont(HFONT font) {
    m_font = font;
    // The bold font is derived from the regular one, so the old one goes first; if the new font
    // cannot be read, m_bold stays null and painting uses the regular font.
    if (m_bold) {
        DeleteFont(m_bold);
        m_bold = nullptr;
    }
    LOGFONT description;
    if (font && GetFontInfo(font, &description)) {
        description.lfWeight = FW_BOLD;
        m_bold = CreateFontIndirect(&description);
    }
    // The toolkit measures the items with the widest font a title is drawn in.
    if (GetHwnd()) {
        SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(HasStyle(kStyleBoldSelected) ? m_bold : font), 0);
    }
    UpdatePadding();
}

void CDotNetTabCtrl::SetStripHeight(int height) {
    m_stripHeight = height;
    UpdatePadding();
}

// Room beside the title for the icon and the close button, and the row as high as the strip.
void CDotNetTabCtrl::UpdatePadding() {
    if (!GetHwnd()) {
        return;
    }
    // With a 16 px icon and the close button shown, x is 4 + (16 + 4 + 1) / 2 + (16 + 4 + 1) / 2 =
    // 4 + 10 + 10 = 24 on either side of the title. Without both it is just 4.
    const int icon = m_resources ? m_resources->GetIconHeight() : 0;
    const int textHeight = TextHeight(m_bold ? m_bold : m_font);
    // The padding stands on both sides of the title: half of the icon's room and half of the close button's.
    const int x =
        kInset + (icon > 0 ? (icon + kInset + 1) / 2 : 0) + (m_closeButton ? (kCloseSide + kInset + 1) / 2 : 0);
    // A strip of 30 and a text of 13 give (30 - 2 - 13) / 2 = 7 above and below. A strip lower
    // than its text gets 0, never a negative padding.
    const int y = std::max(0, (m_stripHeight - kRowMargin - textHeight) / 2);
    SendMessage(GetHwnd(), TCM_SETPADDING, 0, MAKELPARAM(x, y));
    UpdateTools();
}

void CDotNetTabCtrl::SetCloseButton(bool shown) {
    m_closeButton = shown;
    // The button's room is part of the padding, so the layout changes along with the picture.
    UpdatePadding();
    if (GetHwnd()) {
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

int CDotNetTabCtrl::InsertItem(const CTabViewTabItem& item) {
    if (!GetHwnd()) {
        return -1;
    }
    // The toolkit's structure wants a writable buffer, which the const item cannot give; this copy
    // lives until the message has returned.
    std::wstring title = item.GetText();
    TCITEM entry;
    entry.mask = TCIF_TEXT | TCIF_IMAGE;
    entry.pszText = title.data();
    entry.iImage = item.GetImageIndex();
    const auto index =
        static_cast<int>(SendMessage(GetHwnd(), TCM_INSERTITEMW, m_items.size(), reinterpret_cast<LPARAM>(&entry)));
    if (index < 0) {
        return -1;
    }
    // Uses the index the toolkit reports, not the one asked for, so both lists stay in step.
    m_items.insert(m_items.begin() + index, item);
    UpdateTools();
    return index;
}

// The range check the other methods lean on: -1, as from GetCurSel without a selection, gives
// null. The pointer leads into m_items and goes stale with the next insertion or deletion.
const CTabViewTabItem* CDotNetTabCtrl::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

bool CDotNetTabCtrl::SetItemText(int index, std::wstring title) {
    if (!GetItem(index)) {
        return false;
    }
    TCITEM entry;
    entry.mask = TCIF_TEXT;
    entry.pszText = title.data();
    // Sent before the title is moved into m_items, because the entry points into that string's
    // buffer. The tools are renewed afterwards, since a new title changes the tip and may shift
    // the items behind it.
    SendMessage(GetHwnd(), TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&entry));
    m_items[static_cast<std::size_t>(index)].SetText(std::move(title));
    UpdateTools();
    return true;
}

int CDotNetTabCtrl::FindItem(HWND view) const {
    // The first match wins if several items hold the same view; -1 means none.
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [view](const CTabViewTabItem& item) { return item.GetTabView() == view; });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

int CDotNetTabCtrl::FindItem(const std::string& id) const {
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [&id](const CTabViewTabItem& item) { return item.GetId() == id; });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

bool CDotNetTabCtrl::DeleteItem(int index) {
    if (!GetItem(index) || !SendMessage(GetHwnd(), TCM_DELETEITEM, static_cast<WPARAM>(index), 0)) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    // The items behind the deleted one move down by one, so the old hot index could name another
    // tab. The next mouse move finds the hot tab again.
    m_hot = -1;
    UpdateTools();
    InvalidateRect(GetHwnd(), nullptr, false);
    return true;
}

int CDotNetTabCtrl::GetCurSel() const {
    return GetHwnd() ? static_cast<int>(SendMessage(GetHwnd(), TCM_GETCURSEL, 0, 0)) : -1;
}

void CDotNetTabCtrl::SetCurSel(int index) {
    if (GetItem(index)) {
        // TCM_SETCURSEL sends the parent no selection notification, so the caller has to switch
        // the view itself.
        SendMessage(GetHwnd(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

// The toolkit's item, stretched over the strip's whole height.
RECT CDotNetTabCtrl::GetItemRect(int index) const {
    RECT rect{};
    if (GetItem(index)) {
        // Only left and right of the toolkit's answer survive. An invalid index leaves the
        // rectangle empty, which GetCloseRect relies on.
        SendMessage(GetHwnd(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        RECT client;
        GetClientRect(GetHwnd(), &client);
        rect.top = client.top;
        rect.bottom = client.bottom;
    }
    return rect;
}

// A square at the selected item's right end, vertically centred.
RECT CDotNetTabCtrl::GetCloseRect() const {
    // With the button off or no tab selected the height is 0 and the result is empty, so no point
    // can hit it and PaintItem draws none.
    const RECT item = m_closeButton ? GetItemRect(GetCurSel()) : RECT{};
    const int height = item.bottom - item.top;
    if (height <= 0) {
        return {};
    }
    // An item 30 high ending at x = 120 gives side 16, top 7 and a button from 100 to 116. At
    // height 18 the side shrinks to 14, leaving 2 px above and below.
    const int side = std::min(kCloseSide, std::max(0, height - 4));
    const int top = item.top + (height - side) / 2;
    return {item.right - kInset - side, top, item.right - kInset, top + side};
}

// A press on the close button is the strip's own: released over the button, it tells the parent. True when the
// message was about the close button.
bool CDotNetTabCtrl::OnCloseMouse(UINT message, POINT point) {
    const RECT close = GetCloseRect();
    const bool over = PtInRect(&close, point);
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!over) {
                return false;
            }
            m_closePressed = true;
            // With the capture the release arrives here even when the pointer has left the strip;
            // otherwise the press would stay pending.
            SetCapture(GetHwnd());
            break;
        case WM_MOUSEMOVE:
            // Nothing to repaint while the pointer stays on the same side of the edge. During a
            // press the move is still claimed, so the toolkit does not see it.
            if (over == m_closeHot) {
                return m_closePressed;
            }
            m_closeHot = over;
            break;
        case WM_LBUTTONUP:
            if (!m_closePressed) {
                return false;
            }
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED into WindowProc at
            // once. Releasing away from the button only ends the press.
            m_closePressed = false;
            ReleaseCapture();
            if (over) {
                // The parent gets the selected index in lParam and handles it before this call
                // returns. The strip is used again below, so the handler must not destroy it.
                SendMessage(GetParent(GetHwnd()), kCloseClicked, 0, GetCurSel());
            }
            break;
        default:
            return false;
    }
    InvalidateRect(GetHwnd(), nullptr, false);
    return true;
}

void CDotNetTabCtrl::UpdateTools() {
    if (!m_tips.IsCreated()) {
        return;
    }
    // Tools are rebuilt from scratch, with id i + 1 for item i, so changed titles, counts and
    // positions need no separate bookkeeping. Anything that alters the layout has to end up here,
    // or tips appear over the wrong tabs.
    m_tips.RemoveTools(GetHwnd());
    for (int i = 0; i < GetItemCount(); ++i) {
        m_tips.AddToolRect(GetHwnd(), static_cast<UINT>(i + 1), GetItemRect(i),
                           m_items[static_cast<std::size_t>(i)].GetText());
    }
}

void CDotNetTabCtrl::SetHot(int index) {
    // Mouse moves come in quick succession; repainting only on a change keeps the strip from
    // flickering.
    if (index != m_hot) {
        m_hot = index;
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

void CDotNetTabCtrl::Track(POINT point) {
    if (!HasStyle(kStyleHotTrack)) {
        return;
    }
    // A leave request is good for one WM_MOUSELEAVE, which clears the flag again. Storing the
    // call's result means a failed request is repeated on the next move.
    if (!m_leaveTracked) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = GetHwnd();
        m_leaveTracked = TrackMouseEvent(&track);
    }
    TCHITTESTINFO hit;
    // Only x comes from the pointer; y is fixed at 3, inside the toolkit's row, so a tab is hot
    // over the strip's whole height. Beside the tabs the hit test gives -1 and the hot mark goes.
    hit.pt = {point.x, kRowMargin + 1};
    SetHot(static_cast<int>(SendMessage(GetHwnd(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))));
}

LRESULT CDotNetTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Relayed before the switch, because several cases return early and the tips would miss those
    // messages.
    if (m_tips.IsCreated() && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        MSG relayed;
        relayed.hwnd = GetHwnd();
        relayed.message = message;
        relayed.wParam = wParam;
        relayed.lParam = lParam;
        m_tips.RelayEvent(&relayed);
    }
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(GetHwnd(), &paint);
            Paint(dc);
            EndPaint(GetHwnd(), &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Reports the background as erased, since Paint fills the whole client area; erasing
            // first would flicker.
            return 1;
        case WM_SIZE:
            // Tool areas reach over the client height, so they change with the size even if no tab
            // moves sideways.
            UpdateTools();
            break;
        case WM_MOUSEMOVE:
            // Tracked before the close button is asked, so the hot tab stays current when that
            // claims the message.
            Track({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (m_closeButton && OnCloseMouse(message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                return 0;
            }
            break;
        case WM_MOUSELEAVE:
            m_leaveTracked = false;
            m_closeHot = false;
            SetHot(-1);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the capture, so the press is dropped; a later release over the
            // button must not count as a click.
            if (reinterpret_cast<HWND>(lParam) != GetHwnd()) {
                m_closePressed = false;
            }
            break;
        case WM_LBUTTONUP:
            if (m_closeButton && OnCloseMouse(message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            // A press on the close button ends here and never reaches the toolkit. Any other press
            // at, say, y = 25 is passed on with its x and y = 3, so that it selects the tab.
            if (m_closeButton && OnCloseMouse(message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                return 0;
            }
            // The toolkit hit-tests its own row; the items stand the strip's whole height.
            return DefaultProc(message, wParam, MAKELPARAM(GET_X_LPARAM(lParam), kRowMargin + 1));
        }
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

void CDotNetTabCtrl::Paint(HDC dc) {
    RECT client;
    GetClientRect(GetHwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // The line that joins the strip to the view under (or over) it.
    const bool bottom = HasStyle(kStyleBottom);
    RECT edge{client.left, bottom ? client.top : client.bottom - 1, client.right,
              bottom ? client.top + 1 : client.bottom};
    // Drawn before the items: the selected one fills its full height and covers its part of the
    // line, so it looks open towards the view.
    FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
    const int selected = GetCurSel();
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < GetItemCount(); ++i) {
        PaintItem(dc, i, i == selected);
    }
}

void CDotNetTabCtrl::PaintItem(HDC dc, int index, bool selected) {
    const CTabViewTabItem& item = m_items[static_cast<std::size_t>(index)];
    RECT rect = GetItemRect(index);
    if (selected) {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
        RECT frame = rect;
        // The side facing the view gets no edge: the bottom one normally, the top one with
        // kStyleBottom.
        DrawEdge(dc, &frame, EDGE_RAISED,
                 HasStyle(kStyleBottom) ? BF_LEFT | BF_BOTTOM | BF_RIGHT : BF_LEFT | BF_TOP | BF_RIGHT);
    }
    RECT text = rect;
    text.left += kInset;
    text.right -= kInset;
    const int icon = m_resources ? m_resources->GetIconHeight() : 0;
    // Without resources icon is 0, so the null pointer is not touched. The icon is taken to be as
    // wide as high: at 16 px the title's area starts 4 + 16 + 4 = 24 px from the item's left edge.
    if (icon > 0 && item.GetImageIndex() >= 0) {
        m_resources->DrawIcon(dc, item, text.left, rect.top + (rect.bottom - rect.top - icon) / 2, 255);
        text.left += icon + kInset;
    }
    const RECT close = selected ? GetCloseRect() : RECT{};
    if (close.right > close.left) {
        // For a button starting at x = 100 the title ends at 96, and a longer one gets an
        // ellipsis.
        text.right = close.left - kInset;
    }
    const bool bold = selected && HasStyle(kStyleBoldSelected) && m_bold;
    const HFONT previous = SelectObject(dc, bold ? m_bold : (m_font ? m_font : GetStockFont(DEFAULT_GUI_FONT)));
    SetTextColor(dc, GetSysColor(index == m_hot && HasStyle(kStyleHotTrack) ? COLOR_HOTLIGHT : COLOR_BTNTEXT));
    DrawText(dc, item.GetText(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The DC must let go of the font, because SetFont and the destructor delete m_bold.
    SelectObject(dc, previous);
    if (m_resources) {
        // Badge and close button follow the text so that they lie on top of it. The button looks
        // pressed only while the pointer is over it, which shows that a release elsewhere cancels.
        m_resources->DrawBadge(dc, item, rect);
        if (close.right > close.left) {
            m_resources->DrawCloseButton(dc, close, m_closePressed && m_closeHot, m_closeHot);
        }
    }
}

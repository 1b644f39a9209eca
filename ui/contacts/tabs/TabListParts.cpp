/*
 * Window chores for a contact tab's list: setting it up, measuring and painting it, and routing
 * its focus, keys and notifications. The functions keep no state and work on the handles they are
 * given; HoldPress alone remembers something, whether the talk button is down.
 */
#include "ui/contacts/tabs/TabListParts.h"

#include <algorithm>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/controls/ListViewStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/kit/accessibility/CListViewHostDialog.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace contactsui {

namespace {

constexpr int kColumnWidth = 10000;

}  // namespace

// The control is subclassed first, and the callbacks, row height and host are in place before the
// resizing at the end makes the list measure its rows. The host is held weakly, so the list does
// not keep it alive.
void SetUpTabList(CSimpleContactList& list, plat::HWND control, plat::HWND tab, CContactsCb& callbacks,
                  const std::shared_ptr<CListViewHostDialog>& host, int rowHeight) {
    list.SubclassWindow(control);
    list.SetCallbacks(&callbacks);
    list.SetRowHeight(rowHeight);
    if (host) {
        list.SetHost(std::weak_ptr<CListViewHostDialog>(host));
    }
    const plat::CListViewCtrl view(control);
    view.InsertColumn(0, L"", kColumnWidth);
    view.SetExtendedListViewStyle(plat::LVS_EX_DOUBLEBUFFER | plat::LVS_EX_FULLROWSELECT,
                                  plat::LVS_EX_DOUBLEBUFFER | plat::LVS_EX_FULLROWSELECT);
    // The clipping style is added to those the control has, so that it does not paint over its
    // sibling windows.
    plat::SetWindowLongPtr(control, plat::GWL_STYLE,
                           plat::GetWindowLongPtr(control, plat::GWL_STYLE) | plat::WS_CLIPSIBLINGS);
    const plat::RECT rect = kit::RectInParent(control, tab);
    // One pixel wider and back: the list measures its rows again.
    for (const int extra : {1, 0}) {
        plat::SetWindowPos(control, nullptr, 0, 0, rect.right - rect.left + extra, rect.bottom - rect.top,
                           plat::SWP_NOMOVE | plat::SWP_NOZORDER);
    }
}

// Draws the left, bottom and right edges one pixel thick; the top stays open. Right and bottom are
// exclusive, hence the minus one.
void PaintListFrame(plat::HDC dc, const plat::RECT& area) {
    const plat::HBRUSH black = plat::GetStockBrush(plat::BLACK_BRUSH);
    const plat::RECT lines[] = {{area.left, area.top, area.left + 1, area.bottom},
                                {area.left, area.bottom - 1, area.right, area.bottom},
                                {area.right - 1, area.top, area.right, area.bottom}};
    for (const plat::RECT& line : lines) {
        plat::FillRect(dc, &line, black);
    }
}

// The taller of icon and text plus the margin above and below, with one line of text in compact
// rows and two otherwise. An icon of 32, text of 20 and margin of 2 give max(32, 40) + 4 = 44.
int TabRowHeight(plat::HWND list, CAnimationSource& icons, bool compact, int verticalMargin) {
    CAnimation& strip = icons.GetAnimation(compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge);
    int icon = strip.GetFrameHeight();
    // A strip without a frame height would leave the row to the text alone, so a fixed icon size
    // stands in.
    if (icon < 1) {
        icon = compact ? 16 : 32;
    }
    int text = 0;
    if (list) {
        const plat::HDC dc = plat::GetDC(list);
        // The text is measured in the list's own font; a null answer means the system font, and
        // the context is left as it is. The former font goes back before the context is released.
        const auto font = reinterpret_cast<plat::HFONT>(plat::SendMessage(list, plat::WM_GETFONT, 0, 0));
        const plat::HFONT previous = font ? plat::SelectFont(dc, font) : nullptr;
        plat::SIZE size{};
        plat::GetTextExtentPoint32(dc, L"1", &size);
        text = size.cy;
        if (previous) {
            plat::SelectFont(dc, previous);
        }
        plat::ReleaseDC(list, dc);
    }
    return std::max(icon, (compact ? 1 : 2) * text) + 2 * verticalMargin;
}

void RepaintTabAndChildren(plat::HWND tab) {
    if (!plat::IsWindowVisible(tab)) {
        return;
    }
    plat::InvalidateRect(tab, nullptr, false);
    plat::UpdateWindow(tab);
    for (plat::HWND child = plat::GetWindow(tab, plat::GW_CHILD); child;
         child = plat::GetWindow(child, plat::GW_HWNDNEXT)) {
        plat::InvalidateRect(child, nullptr, true);
        plat::UpdateWindow(child);
        // Moves and sizes nothing; the frame flag makes the child work out and redraw its
        // non-client area, which invalidating does not reach.
        plat::SetWindowPos(
            child, nullptr, 0, 0, 0, 0,
            plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE | plat::SWP_FRAMECHANGED);
    }
}

void FocusListIfForeground(plat::HWND tab, plat::HWND list) {
    const plat::HWND foreground = plat::GetForegroundWindow();
    // Focus is taken only if the tab's top window is in front or no window is, so that another
    // window keeps the keyboard.
    if (plat::IsWindowVisible(tab) && (!foreground || foreground == plat::GetAncestor(tab, plat::GA_ROOT))) {
        plat::SetFocus(list);
    }
}

bool TranslateTabMessage(plat::HWND tab, plat::HWND list, plat::MSG& message) {
    const bool key = message.message == plat::WM_KEYDOWN || message.message == plat::WM_KEYUP;
    // The dialog handling would take these keys for itself, so they go straight to the list. True
    // tells the caller that the message is done with.
    if (key && message.hwnd == list &&
        (message.wParam == plat::VK_RETURN || message.wParam == plat::VK_ESCAPE || message.wParam == plat::VK_RIGHT)) {
        plat::SendMessage(list, message.message, message.wParam, message.lParam);
        return true;
    }
    return plat::IsDialogMessage(tab, &message);
}

bool OnTabListNotify(CSimpleContactList& list, const plat::NMHDR& header, bool signingOut, plat::LRESULT& result) {
    result = 0;
    switch (header.code) {
        case plat::LVN_MARQUEEBEGIN:
            list.StopHold();
            // A nonzero result forbids the selection rectangle, so it is refused only during
            // sign-out.
            result = signingOut ? 1 : 0;
            return true;
        case plat::LVN_BEGINDRAG:
            list.Recapture();
            return true;
        case plat::NM_CLICK:
            list.OnButtonUp();
            return true;
        default:
            return false;
    }
}

// Answers for list views only; other owner-drawn controls get false and their measures are left
// alone.
bool MeasureTabRow(plat::MEASUREITEMSTRUCT& measure, int rowHeight) {
    if (measure.CtlType != plat::ODT_LISTVIEW) {
        return false;
    }
    measure.itemWidth = 100;
    measure.itemHeight = static_cast<plat::UINT>(rowHeight);
    return true;
}

void HoldPress::Start(const std::function<void()>& press) {
    // Repeated starts, as from a held key, press once. The flag is set before the call, so a start
    // from within it does not press again.
    if (!m_pressed) {
        m_pressed = true;
        press();
    }
}

void HoldPress::End(const std::function<void()>& release) {
    // Release runs even without a press before it, and the cleared flag lets the next start press
    // again.
    m_pressed = false;
    release();
}

}  // namespace contactsui

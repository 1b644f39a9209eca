/*
 * Draws a button according to its type and state. PaintButton collects what the window knows
 * (style, text, enabled state, hidden cues, client area) into a Look, selects the font and calls
 * one drawing function for the type. These functions read the Look and the ButtonData and change
 * neither; an owner-drawn button is passed on to the parent instead.
 */
#include <algorithm>
#include <string>

#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ButtonData.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// The size of the box of a check box and of the circle of a radio button, and the gap to its text.
constexpr int kMarkSize = 13;
constexpr int kMarkGap = 4;

// Valid for one painting only: the device context and the text are taken anew each time
// PaintButton runs.
struct Look {
    HWND hwnd;
    HDC dc;
    RECT client;
    DWORD style;
    bool enabled;
    WORD hiddenCues;
    std::wstring text;
};

UINT TextFormat(const Look& look, UINT alignment) {
    // DT_VCENTER works only together with DT_SINGLELINE, so multi-line text starts at the top of
    // its rectangle.
    UINT format = alignment | ((look.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    return format | ((look.hiddenCues & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0);
}

UINT HorizontalAlignment(DWORD style, UINT fallback) {
    // BS_CENTER is the BS_LEFT and BS_RIGHT bits together, so it serves as the mask too. With
    // neither bit set the caller's fallback holds: centred on push buttons, left beside a mark.
    switch (style & BS_CENTER) {
        case BS_LEFT:
            return DT_LEFT;
        case BS_RIGHT:
            return DT_RIGHT;
        case BS_CENTER:
            return DT_CENTER;
        default:
            return fallback;
    }
}

void Label(const Look& look, RECT rect, UINT format) {
    SetBkMode(look.dc, TRANSPARENT);
    SetTextColor(look.dc, GetSysColor(look.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(look.dc, look.text, &rect, format);
}

void FocusFrame(const Look& look, const ButtonData& data, RECT rect) {
    if (data.focused && !(look.hiddenCues & UISF_HIDEFOCUS)) {
        DrawFocusRect(look.dc, &rect);
    }
}

void PushButton(const Look& look, const ButtonData& data, bool isDefault) {
    FillRect(look.dc, &look.client, ControlBrush(look.hwnd, look.dc, WM_CTLCOLORBTN));
    RECT face = look.client;
    if (isDefault || data.focused) {
        FrameRect(look.dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The face shrinks by the frame's one pixel, otherwise the push button drawn next would
        // cover the frame.
        InflateRect(&face, -1, -1);
    }
    DrawFrameControl(look.dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (data.pushed ? DFCS_PUSHED : 0));
    RECT text = face;
    if (data.pushed) {
        // The text moves with the pressed face; the focus frame is taken from the face and stays
        // in place.
        OffsetRect(&text, 1, 1);
    }
    Label(look, text, TextFormat(look, HorizontalAlignment(look.style, DT_CENTER)));
    RECT focus = face;
    InflateRect(&focus, -3, -3);
    FocusFrame(look, data, focus);
}

void CheckOrRadio(const Look& look, const ButtonData& data, bool radio) {
    FillRect(look.dc, &look.client, ControlBrush(look.hwnd, look.dc, WM_CTLCOLORSTATIC));
    const bool markRight = look.style & BS_LEFTTEXT;
    RECT mark = look.client;
    RECT text = look.client;
    // In a client area 100 wide the mark takes 0 to 13 and the text begins at 17; with BS_LEFTTEXT
    // the mark takes 87 to 100 and the text ends at 83.
    if (markRight) {
        mark.left = mark.right - kMarkSize;
        text.right = mark.left - kMarkGap;
    } else {
        mark.right = mark.left + kMarkSize;
        text.left = mark.right + kMarkGap;
    }
    UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    state |= (data.check ? DFCS_CHECKED : 0) | (data.pushed ? DFCS_PUSHED : 0) | (look.enabled ? 0 : DFCS_INACTIVE);
    DrawFrameControl(look.dc, &mark, DFC_BUTTON, state);
    const UINT format = TextFormat(look, HorizontalAlignment(look.style, DT_LEFT));
    Label(look, text, format);
    RECT extent = text;
    // Measures without drawing, with the same format as the label, so that the focus frame fits
    // the text and not the whole field.
    DrawText(look.dc, look.text, &extent, format | DT_CALCRECT);
    const LONG height = extent.bottom - extent.top;
    // Single-line text was drawn centred, so the frame's top is worked out the same way: a field
    // 24 high with text 14 high gives 5.
    const LONG top = (look.style & BS_MULTILINE) ? text.top : text.top + (text.bottom - text.top - height) / 2;
    // One pixel wider on each side than the text, but held to the field's right edge when the text
    // is longer than the field.
    RECT focus{extent.left - 1, top - 1, std::min(extent.right, text.right) + 1, top + height + 1};
    FocusFrame(look, data, focus);
}

// A group box frames its children: an etched line with the text set into its top, the inside left alone.
void GroupBox(const Look& look) {
    const HBRUSH brush = ControlBrush(look.hwnd, look.dc, WM_CTLCOLORSTATIC);
    RECT text{8, 0, look.client.right - 8, look.client.bottom};
    // DT_CALCRECT shrinks `text` to the size of the title. The line and the gap below depend on
    // it, so it must come first.
    DrawText(look.dc, look.text, &text, TextFormat(look, DT_LEFT) | DT_SINGLELINE | DT_CALCRECT);
    RECT frame = look.client;
    // The line runs through the middle of the title: a title 16 high puts the top at 8.
    frame.top = (text.bottom - text.top) / 2;
    DrawEdge(look.dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!look.text.empty()) {
        // Clears a gap in the line, two pixels wider than the title on each side. Without a title
        // the line stays whole.
        RECT behind{text.left - 2, text.top, text.right + 2, text.bottom};
        FillRect(look.dc, &behind, brush);
        Label(look, text, TextFormat(look, DT_LEFT) | DT_SINGLELINE);
    }
}

void OwnerDrawn(const Look& look, const ButtonData& data) {
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(look.hwnd));
    // The parent is always asked for the whole button, whatever changed.
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (data.pushed ? ODS_SELECTED : 0) | (data.focused ? ODS_FOCUS : 0) |
                     (look.enabled ? 0 : ODS_DISABLED) | ((look.hiddenCues & UISF_HIDEFOCUS) ? ODS_NOFOCUSRECT : 0) |
                     ((look.hiddenCues & UISF_HIDEACCEL) ? ODS_NOACCEL : 0);
    item.hwndItem = look.hwnd;
    item.hDC = look.dc;
    item.rcItem = look.client;
    // `item` lives on this stack and the device context belongs to this painting, so the parent
    // must draw before it returns and keep neither.
    SendMessage(GetParent(look.hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void PaintButton(HWND hwnd, HDC dc, const ButtonData& data) {
    Look look{hwnd,
              dc,
              {},
              static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)),
              IsWindowEnabled(hwnd),
              HiddenCues(hwnd),
              GetWindowText(hwnd)};
    GetClientRect(hwnd, &look.client);
    const HFONT previous = SelectObject(dc, data.font);
    switch (look.style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            CheckOrRadio(look, data, false);
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            CheckOrRadio(look, data, true);
            break;
        case BS_GROUPBOX:
            GroupBox(look);
            break;
        case BS_OWNERDRAW:
            OwnerDrawn(look, data);
            break;
        // A type not named above is drawn as an ordinary push button too.
        default:
            PushButton(look, data, (look.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            break;
    }
    // The context goes back with the font it came with.
    SelectObject(dc, previous);
}

}  // namespace plat::detail

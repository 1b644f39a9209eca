/*
 * Paints the static control and answers its messages. StaticProc offers each message to the shared
 * text and font handler first and then deals with images, clicks and painting itself. PaintStatic
 * chooses by the type bits of the style between the parent's drawing, a shape, an image and text.
 * Style, text and enabled state are read again at each paint, so StaticData holds no more than the
 * font and image handles. Nothing here destroys an image handle.
 */
#include "platform/toolkit/controls/Static.h"

#include <utility>

#include "platform/gdi/Blit.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/icons/IconDrawing.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

struct StaticData {
    HFONT font = nullptr;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

UINT TextFormat(HWND hwnd, DWORD style) {
    const DWORD type = style & SS_TYPEMASK;
    UINT format = DT_EXPANDTABS;
    // The type is a number within the style, not a set of flags, so it is compared whole; a type
    // that is neither centred nor right-aligned goes to the left.
    format |= type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
    format |= (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    // With DT_HIDEPREFIX the ampersand is still taken out of the text, but the letter after it is
    // not underlined.
    format |= (detail::HiddenCues(hwnd) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
    // DT_VCENTER works on a single line only, so DT_SINGLELINE goes with it, even for a type that
    // otherwise wraps.
    format |= (style & SS_CENTERIMAGE) ? DT_SINGLELINE | DT_VCENTER : 0;
    switch (style & SS_ELLIPSISMASK) {
        case SS_ENDELLIPSIS:
            return format | DT_END_ELLIPSIS;
        case SS_PATHELLIPSIS:
            return format | DT_PATH_ELLIPSIS;
        case SS_WORDELLIPSIS:
            return format | DT_WORD_ELLIPSIS;
        default:
            return format;
    }
}

// Where an image of the size goes: the top-left corner, or the middle with SS_CENTERIMAGE.
POINT ImageOrigin(DWORD style, const RECT& client, SIZE size) {
    if (!(style & SS_CENTERIMAGE)) {
        return {0, 0};
    }
    // A 32 by 32 icon in a 100 by 40 client goes to (34, 4). An image larger than the client gets
    // a negative origin and is cut on both sides: 32 wide in 20 starts at -6.
    return {(client.right - size.cx) / 2, (client.bottom - size.cy) / 2};
}

// Draws only when the handle matching the control's type is set; otherwise the background
// PaintStatic has filled is all that shows.
void DrawImage(HDC dc, DWORD style, const RECT& client, const StaticData& data) {
    if ((style & SS_TYPEMASK) == SS_ICON && data.icon) {
        IconPixels pixels;
        GetIconPixels(data.icon, &pixels);
        const POINT at = ImageOrigin(style, client, {pixels.width, pixels.height});
        DrawIcon(dc, at.x, at.y, data.icon);
    } else if ((style & SS_TYPEMASK) == SS_BITMAP && data.bitmap) {
        const POINT at = ImageOrigin(style, client, {data.bitmap->width, data.bitmap->height});
        // BitBlt copies between device contexts, so the bitmap is selected into a temporary one,
        // which is deleted straight after so that it does not hold on to the bitmap.
        HDC source = CreateCompatibleDC(dc);
        SelectObject(source, data.bitmap);
        BitBlt(dc, at.x, at.y, data.bitmap->width, data.bitmap->height, source, 0, 0, SRCCOPY);
        DeleteDC(source);
    }
}

// Rectangles, frames and etched lines in fixed colours.
bool DrawShape(HDC dc, DWORD type, RECT client) {
    static constexpr std::pair<DWORD, int> kColours[] = {
        {SS_BLACKRECT, COLOR_WINDOWFRAME},  {SS_GRAYRECT, COLOR_BTNSHADOW},  {SS_WHITERECT, COLOR_WINDOW},
        {SS_BLACKFRAME, COLOR_WINDOWFRAME}, {SS_GRAYFRAME, COLOR_BTNSHADOW}, {SS_WHITEFRAME, COLOR_WINDOW}};
    for (const auto& [kind, colour] : kColours) {
        // The choice between filling and framing relies on the three rectangle types being
        // numbered below the frame types, with SS_WHITERECT the highest of them.
        if (type == kind) {
            (type <= SS_WHITERECT ? FillRect : FrameRect)(dc, &client, GetSysColorBrush(colour));
            return true;
        }
    }
    if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
        // A line uses one edge of the client: a horizontal one lies along the top and a vertical
        // one along the left, however large the control is.
        const UINT sides = type == SS_ETCHEDHORZ ? BF_TOP : type == SS_ETCHEDVERT ? BF_LEFT : BF_RECT;
        DrawEdge(dc, &client, EDGE_ETCHED, sides);
        return true;
    }
    return false;
}

void OwnerDrawn(HWND hwnd, HDC dc, const RECT& client) {
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    // SendMessage returns after the parent has handled the message, so `item` can live on the
    // stack and `dc` stays valid while the parent draws.
    SendMessage(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void PaintStatic(HWND hwnd, HDC dc, const StaticData& data) {
    const DWORD style = StyleOf(hwnd);
    const DWORD type = style & SS_TYPEMASK;
    RECT client;
    GetClientRect(hwnd, &client);
    if (type == SS_OWNERDRAW) {
        OwnerDrawn(hwnd, dc, client);
        return;
    }
    // Asked for before any drawing, because a parent that answers WM_CTLCOLORSTATIC may also set
    // colours in `dc`. The grey for a disabled control is set later and so replaces the parent's
    // text colour.
    const HBRUSH brush = detail::ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
    if (DrawShape(dc, type, client)) {
        return;
    }
    FillRect(dc, &client, brush);
    if (type == SS_ICON || type == SS_BITMAP) {
        DrawImage(dc, style, client, data);
        return;
    }
    const HFONT previous = SelectObject(dc, data.font);
    // The background is filled already; opaque text would paint boxes of the context's background
    // colour over it.
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    DrawText(dc, GetWindowText(hwnd), &client, TextFormat(hwnd, style));
    // Puts the old font back so that the context does not keep the control's font selected after
    // painting.
    SelectObject(dc, previous);
}

// STM_SETICON and STM_SETIMAGE: the image shown is swapped for the new one, which the caller keeps owning.
template <typename Handle>
LRESULT SwapImage(HWND hwnd, Handle& slot, Handle image) {
    // The old handle goes back to the caller, who may then destroy it. Null as the new image
    // leaves the control without one.
    const Handle previous = std::exchange(slot, image);
    InvalidateRect(hwnd, nullptr, true);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT SetImage(HWND hwnd, StaticData& data, WPARAM kind, LPARAM image) {
    if (kind == IMAGE_ICON) {
        return SwapImage(hwnd, data.icon, reinterpret_cast<HICON>(image));
    }
    // The image goes into the slot for its kind, whatever the control's type, and DrawImage shows
    // it only if the type agrees. Any other kind changes nothing and returns 0.
    return kind == IMAGE_BITMAP ? SwapImage(hwnd, data.bitmap, reinterpret_cast<HBITMAP>(image)) : 0;
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StaticData* data = detail::ControlState<StaticData>(hwnd, message);
    if (!data) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // An empty result means that the message was not about text or font and is still to be
    // handled.
    if (const auto handled = detail::HandleTextAndFont(hwnd, data->font, message, wParam, lParam)) {
        return *handled;
    }
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON:
            return SwapImage(hwnd, data->icon, reinterpret_cast<HICON>(wParam));
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(data->icon);
        case STM_SETIMAGE:
            return SetImage(hwnd, *data, wParam, lParam);
        case STM_GETIMAGE:
            return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(data->icon)
                                        : reinterpret_cast<LRESULT>(data->bitmap);
        case WM_LBUTTONUP:
            // Reported when the button goes up, with the identifier and STN_CLICKED packed in
            // wParam and the window in lParam. Without SS_NOTIFY the parent hears nothing.
            if (StyleOf(hwnd) & SS_NOTIFY) {
                SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                            reinterpret_cast<LPARAM>(hwnd));
            }
            return 0;
        case WM_ERASEBKGND:
            // Nonzero says that no erasing is needed. Text and images get their background in
            // PaintStatic, in the same pass as the content, which avoids flicker.
            return 1;
        case WM_PAINT:
            detail::PaintControl(hwnd, [&](HDC dc) { PaintStatic(hwnd, dc, *data); });
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace detail {

void RegisterStaticClass() {
    RegisterControlClass(WC_STATIC, StaticProc);
}

}  // namespace detail

}  // namespace plat

/*
 * Keeps a link control's markup, settings and layout, and answers its window messages. Text
 * arrives through OnCreate, WM_SETTEXT or MakeLinkStatic and ends in ParseMarkup, which makes the
 * items that UpdateLayout then places and counts the links of. Setters that change the geometry
 * run UpdateLayout before Repaint, as painting and hit testing use the stored rectangles.
 * WindowProc offers each message to OnControlMessage, then to OnInput, and last to the default
 * procedure. Before the window exists, setters only store their values, and OnCreate picks them
 * up.
 */
#include "ui/kit/links/CLinkStatic.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace {

// The factory given to the window class, for windows made by class name alone. Nobody else holds
// the object, so OnCreate marks it to delete itself.
kit::KitWindow* MakeSelfDeleting() {
    auto* control = new CLinkStatic;
    return control;
}

}  // namespace

bool CLinkStatic::RegisterClass() {
    return RegisterKitClass(kClassName, CS_DBLCLKS, LoadCursor(IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)),
                            &MakeSelfDeleting);
}

HWND CLinkStatic::Create(HWND parent, const RECT& rect, UINT id) {
    RegisterClass();
    return CreateKitWindow(kClassName, m_transparent ? WS_EX_TRANSPARENT : 0, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// The object is gone after this call when it owns itself, so nothing may touch a member
// afterwards. An object with another owner is left alone.
void CLinkStatic::OnFinalMessage() {
    if (m_selfDeleting) {
        delete this;
    }
}

void CLinkStatic::OnCreate(const CREATESTRUCT& create) {
    // An object the class made for itself goes with its window.
    m_selfDeleting = create.lpCreateParams == nullptr;
    const DWORD ex = create.dwExStyle;
    // The two style bits together stand for a third alignment, so the pair has to be tested before
    // either bit alone.
    if ((ex & WS_EX_RIGHT) && (ex & WS_EX_RTLREADING)) {
        m_horizontal = kit::kAlignJustify;
    } else if (ex & WS_EX_RIGHT) {
        m_horizontal = kit::kAlignRight;
    } else if (ex & WS_EX_RTLREADING) {
        m_horizontal = kit::kAlignCentre;
    }
    // Combined with the earlier value, so that a SetTransparent made before creation is not lost
    // when the style bit is absent.
    m_transparent = m_transparent || (ex & WS_EX_TRANSPARENT);
    m_tabStop = (create.style & WS_TABSTOP) != 0;
    // A window name wins over the markup stored by SetText; an empty or null name falls back to
    // it.
    const std::wstring text = create.lpszName && *create.lpszName ? create.lpszName : m_markup;
    ParseMarkup(text);
}

// With a window the text takes the way of WM_SETTEXT, so that this call and a message from outside
// both end in ParseMarkup. Without one there is nothing to lay out yet, and OnCreate parses the
// stored markup.
void CLinkStatic::SetText(const std::wstring& markup) {
    if (GetHwnd()) {
        SetWindowText(GetHwnd(), markup);
    } else {
        m_markup = markup;
    }
}

void CLinkStatic::ParseMarkup(const std::wstring& markup) {
    m_markup = markup;
    m_text = kit::ParseLinkMarkup(markup);
    m_focusedLink = 0;
    UpdateLayout();
    Repaint();
    // The window's own text becomes the plain text, without percent signs and targets. The flag
    // lets a WM_SETTEXT that arrives during this call pass to the default procedure; without it
    // the plain text would be parsed as new markup and replace m_markup.
    m_updating = true;
    DefaultProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.plainText.c_str()));
    m_updating = false;
}

RECT CLinkStatic::TextArea() const {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    RECT area{client.left + m_marginX, client.top + m_marginY, client.right - m_marginX, client.bottom - m_marginY};
    // The close box takes its own width and one more margin, which keeps text and box apart. In a
    // client width of 200 with a margin of 5, the box spans 179 to 195 and the text ends at 174.
    if (m_closeSize > 0) {
        area.right -= m_closeSize + m_marginX;
    }
    return area;
}

// The height of one "A" in the control's font serves as the height of every line, whatever
// characters the line holds.
int CLinkStatic::LineHeight() {
    HDC dc = GetDC(GetHwnd());
    const HFONT previous = SelectFont(dc, m_font);
    SIZE size{};
    GetTextExtentPoint32(dc, L"A", &size);
    SelectFont(dc, previous);
    ReleaseDC(GetHwnd(), dc);
    return size.cy;
}

// The function returned holds the device context by value and measures with the font selected
// there, so it may be used only until Layout restores the font and releases the context.
// DT_NOPREFIX makes an ampersand count as an ordinary character.
kit::MeasureText CLinkStatic::Measurer(HDC dc) const {
    return [dc](const std::wstring& text) {
        RECT rect{};
        DrawText(dc, text, &rect, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    };
}

bool CLinkStatic::Layout(std::vector<kit::LinkItem>& items, int width, int height, bool align) {
    HDC dc = GetDC(GetHwnd());
    const HFONT previous = SelectFont(dc, m_font);
    // Margins can be larger than a small window, so negative lengths become 0.
    const kit::LinkLayoutArea area{std::max(width, 0), std::max(height, 0), LineHeight(),
                                   m_horizontal,       m_vertical,          align};
    const bool overflowed = kit::LayoutLinkItems(items, area, Measurer(dc));
    SelectFont(dc, previous);
    ReleaseDC(GetHwnd(), dc);
    // The layout counts from 0, 0, so the margins are added here to get client coordinates. Items
    // that found no room have an empty rectangle and must stay that way, since a height of 0 is
    // what tells them apart.
    for (auto& item : items) {
        if (item.rect.bottom > item.rect.top) {
            OffsetRect(&item.rect, m_marginX, m_marginY);
        }
    }
    return overflowed;
}

// The order matters: TextArea reads m_closeSize, the layout needs that area, and the focused link
// can be limited only once the links are known. Call it after any change to text, font, margins,
// alignment, size or close box.
void CLinkStatic::UpdateLayout() {
    if (!GetHwnd()) {
        return;
    }
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    m_closeSize = m_closeSize > 0 ? kCloseBoxSize : 0;
    const int top = (client.bottom - kCloseBoxSize) / 2;
    m_closeRect =
        m_closeSize ? RECT{client.right - m_marginX - kCloseBoxSize, top, client.right - m_marginX, top + kCloseBoxSize}
                    : RECT{};
    const RECT area = TextArea();
    m_overflowed = Layout(m_text.items, area.right - area.left, area.bottom - area.top, true);
    m_links = kit::LinkStarts(m_text.items);
    // New text may have fewer links than before; the index stays within the list, and is 0 when
    // the list is empty.
    m_focusedLink = std::clamp(m_focusedLink, 0, std::max(0, static_cast<int>(m_links.size()) - 1));
    const LONG_PTR style = GetWindowLongPtr(GetHwnd(), GWL_STYLE);
    // The window is a tab stop only while it has links. m_tabStop remembers what was asked for at
    // creation, so the style bit can come back when a later text brings links again. The style is
    // written only when the bit really changes.
    const bool tabStop = m_tabStop && HasLinks();
    if (tabStop != ((style & WS_TABSTOP) != 0)) {
        SetWindowLongPtr(GetHwnd(), GWL_STYLE, tabStop ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
    }
}

// Lays out a copy without alignment, so the items on screen keep their places and centred or
// right-aligned text does not count as wider than it is.
SIZE CLinkStatic::CalcSize(int width, int height) {
    std::vector<kit::LinkItem> items = m_text.items;
    const int closeRoom = m_closeSize ? m_marginX + kCloseBoxSize : 0;
    Layout(items, width - 2 * m_marginX - closeRoom, height - 2 * m_marginY, false);
    SIZE needed{0, 0};
    for (const auto& item : items) {
        if (item.rect.bottom > item.rect.top) {
            needed.cx = std::max(needed.cx, item.rect.right);
            needed.cy = std::max(needed.cy, item.rect.bottom);
        }
    }
    // Layout has already moved the rectangles by the left and top margins, so only the opposite
    // ones are added. Text 100 wide with a margin of 5 ends at 105 and needs 110, or 131 with the
    // close box.
    return {needed.cx + m_marginX + closeRoom, needed.cy + m_marginY};
}

void CLinkStatic::Repaint() {
    if (!GetHwnd()) {
        return;
    }
    // A transparent control shows its parent behind the text, so the parent's area under it is
    // invalidated with erasing; otherwise the old text would remain visible. The rectangle goes
    // from screen to parent coordinates first.
    if (m_transparent) {
        RECT rect{};
        GetWindowRect(GetHwnd(), &rect);
        const HWND parent = GetParent(GetHwnd());
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        InvalidateRect(parent, &rect, true);
    } else {
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

void CLinkStatic::SetFont(HFONT font) {
    if (GetHwnd()) {
        SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
    } else {
        m_font = font;
    }
}

// Refuses a value outside the range and changes nothing then; LSM_SETHALIGN returns this answer to
// the sender.
bool CLinkStatic::SetHorizontalAlign(int align) {
    if (align < kit::kAlignLeft || align > kit::kAlignJustify) {
        return false;
    }
    m_horizontal = align;
    UpdateLayout();
    Repaint();
    return true;
}

bool CLinkStatic::SetVerticalAlign(int align) {
    if (align < kit::kAlignTop || align > kit::kAlignMiddle) {
        return false;
    }
    m_vertical = align;
    UpdateLayout();
    Repaint();
    return true;
}

void CLinkStatic::SetMargins(int x, int y) {
    m_marginX = std::clamp(x, 0, 100);
    m_marginY = std::clamp(y, 0, 30);
    UpdateLayout();
    Repaint();
}

// A size of 0 is what marks the box as absent for layout and mouse handling, so no separate flag
// is kept.
void CLinkStatic::ShowCloseButton(bool show) {
    m_closeSize = show ? kCloseBoxSize : 0;
    UpdateLayout();
    Repaint();
}

void CLinkStatic::SetBorder(bool border) {
    m_border = border;
    Repaint();
}

void CLinkStatic::SetTransparent(bool transparent) {
    m_transparent = transparent;
    Repaint();
}

void CLinkStatic::SetNotifyTarget(HWND target) {
    m_notify = target;
}

void CLinkStatic::SetNotFocusable(bool notFocusable) {
    m_notFocusable = notFocusable;
    Repaint();
}

void CLinkStatic::SetLinkColor(COLORREF colour) {
    m_linkColour = colour;
    Repaint();
}

// Without a target set, the parent is told. It is looked up on each call, so a change of parent is
// followed.
HWND CLinkStatic::NotifyTarget() const {
    return m_notify ? m_notify : GetParent(GetHwnd());
}

LRESULT CLinkStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = true;
    LRESULT result = OnControlMessage(message, wParam, lParam, handled);
    // The flag is raised again because OnInput, like OnControlMessage, only lowers it for messages
    // it leaves alone.
    if (!handled) {
        handled = true;
        result = OnInput(message, wParam, lParam, handled);
    }
    return handled ? result : DefaultProc(message, wParam, lParam);
}

LRESULT CLinkStatic::OnControlMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
        case WM_CREATE:
            OnCreate(*reinterpret_cast<const CREATESTRUCT*>(lParam));
            return 0;
        case WM_SETTEXT:
            if (m_updating) {
                handled = false;
                return 0;
            }
            ParseMarkup(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
            return 1;
        case WM_SIZE:
            UpdateLayout();
            Repaint();
            // Paints at once instead of waiting for the queue, so that the text follows while the
            // window is being resized.
            UpdateWindow(GetHwnd());
            return 0;
        case WM_ENABLE:
            Repaint();
            return 0;
        case WM_SETFONT:
            m_font = reinterpret_cast<HFONT>(wParam);
            UpdateLayout();
            Repaint();
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(m_font);
        // For the erase message, 1 says that the background is taken care of, so the system does
        // not clear it before WM_PAINT.
        case WM_ERASEBKGND:
        case WM_STYLECHANGED:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(GetHwnd(), &ps)) {
                Paint(dc);
                EndPaint(GetHwnd(), &ps);
            }
            return 0;
        }
        case WM_DESTROY:
            // Without items and links, a message that still comes during destruction finds nothing
            // to hit or activate. The default procedure gets the message as well.
            m_text = {};
            m_links.clear();
            handled = false;
            return 0;
        case LSM_SETVALIGN:
            return SetVerticalAlign(static_cast<int>(lParam));
        case LSM_GETVALIGN:
            return m_vertical;
        case LSM_SETHALIGN:
            return SetHorizontalAlign(static_cast<int>(lParam));
        case LSM_GETHALIGN:
            return m_horizontal;
        case LSM_SETNOTIFYTARGET:
            SetNotifyTarget(reinterpret_cast<HWND>(lParam));
            return 0;
        case LSM_GETNOTIFYTARGET:
            return reinterpret_cast<LRESULT>(NotifyTarget());
        case LSM_SETTRANSPARENT:
            SetTransparent(lParam != 0);
            return 0;
        case LSM_GETTRANSPARENT:
            return m_transparent;
        case LSM_SETMARGINS:
            SetMargins(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case LSM_SETBORDER:
            SetBorder(wParam != 0);
            return 0;
        case LSM_CALCHEIGHT:
            return CalcSize(static_cast<int>(wParam), static_cast<int>(lParam)).cy;
        case LSM_CALCWIDTH:
            return CalcSize(static_cast<int>(wParam), static_cast<int>(lParam)).cx;
        case LSM_GETLINEHEIGHT:
            return LineHeight();
        case LSM_GETTEXTLENGTH:
            // Counts the markup, not the plain text, and without the terminator: a buffer for
            // LSM_GETTEXT needs one character more.
            return static_cast<LRESULT>(m_markup.size());
        case LSM_GETTEXT: {
            // A size of 0 would otherwise make size − 1 a huge count.
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            if (wParam == 0 || !buffer) {
                return 0;
            }
            // One place is kept for the terminator: "hello" into a size of 4 copies "hel" and
            // returns 3.
            const std::size_t copied = m_markup.copy(buffer, static_cast<std::size_t>(wParam) - 1);
            buffer[copied] = L'\0';
            return static_cast<LRESULT>(copied);
        }
        case LSM_SETNOTFOCUSABLE:
            SetNotFocusable(lParam != 0);
            return 0;
        case LSM_GETNOTFOCUSABLE:
            return m_notFocusable;
        case LSM_SETLINKCOLOR:
            SetLinkColor(static_cast<COLORREF>(lParam));
            return 0;
        case LSM_GETLINKCOLOR:
            return m_linkColour;
        default:
            handled = false;
            return 0;
    }
}

CLinkStatic* MakeLinkStatic(HWND staticWindow) {
    auto* control = new CLinkStatic;
    // If the window cannot be taken over, no final message will ever free the object, so it is
    // deleted here.
    if (!control->SubclassWindow(staticWindow)) {
        delete control;
        return nullptr;
    }
    // WM_CREATE went by before the takeover, so OnCreate does not run and its settings are made by
    // hand. m_tabStop stays false, and ParseMarkup therefore removes a tab stop style the static
    // may have had. Parsing comes last because the layout uses the alignment set above it.
    control->m_selfDeleting = true;
    control->m_font = reinterpret_cast<HFONT>(SendMessage(staticWindow, WM_GETFONT, 0, 0));
    const LONG_PTR style = GetWindowLongPtr(staticWindow, GWL_STYLE);
    control->m_horizontal = (style & SS_RIGHT)    ? kit::kAlignRight
                            : (style & SS_CENTER) ? kit::kAlignCentre
                                                  : kit::kAlignLeft;
    control->m_vertical = (style & SS_CENTERIMAGE) ? kit::kAlignMiddle : kit::kAlignTop;
    control->m_notFocusable = true;
    control->ParseMarkup(GetWindowText(staticWindow));
    return control;
}

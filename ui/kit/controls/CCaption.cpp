/*
 * Paints a caption bar from three stored things: text, alignment flags and a font. The setters
 * change one of them and invalidate the window, and the next WM_PAINT draws the new state. The
 * class owns its font, which ReplaceFont and the destructor delete. WM_CREATE installs the default
 * GUI font, so a font set before Create is lost.
 */
#include "ui/kit/controls/CCaption.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

namespace NGui {

using namespace plat;

namespace {

constexpr int kInset = 10;
// DT_LEFT and DT_TOP are 0, so the masks must clear the old choice before a new one is added. They
// leave DT_SINGLELINE alone, without which DT_VCENTER and DT_BOTTOM have no effect.
constexpr UINT kHorizontal = DT_LEFT | DT_CENTER | DT_RIGHT;
constexpr UINT kVertical = DT_TOP | DT_VCENTER | DT_BOTTOM;

}  // namespace

CCaption::~CCaption() {
    if (m_font) {
        DeleteFont(m_font);
    }
}

HWND CCaption::Create(HWND parent, const RECT& rect) {
    RegisterKitClass(kClassName, 0, nullptr, nullptr);
    return CreateKitWindow(kClassName, 0, WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

void CCaption::SetText(const std::wstring& text) {
    m_text = text;
    if (GetHwnd()) {
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

void CCaption::SetHorizontalAlignment(int align) {
    const UINT flag = align == 1 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT;
    // From the default 0x2A, align 1 gives 0x28 | 1 = 0x29; a value other than 1 or 2 means left.
    m_flags = (m_flags & ~kHorizontal) | flag;
    // Setting the same text again serves as the request to repaint.
    SetText(m_text);
}

void CCaption::SetVerticalAlignment(int align) {
    const UINT flag = align == 1 ? DT_VCENTER : align == 2 ? DT_BOTTOM : DT_TOP;
    m_flags = (m_flags & ~kVertical) | flag;
    SetText(m_text);
}

void CCaption::SetFont(const LOGFONT& font) {
    ReplaceFont(CreateFontIndirect(&font));
    SetText(m_text);
}

void CCaption::ReplaceFont(HFONT font) {
    if (m_font) {
        DeleteFont(m_font);
    }
    m_font = font;
}

LRESULT CCaption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            LOGFONT font{};
            // The stock font is shared by the system, so the caption makes its own copy, which it
            // can delete later.
            GetFontInfo(GetStockFont(DEFAULT_GUI_FONT), &font);
            ReplaceFont(CreateFontIndirect(&font));
            return 0;
        }
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would only add flicker.
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(GetHwnd(), &ps)) {
                Paint(dc);
                EndPaint(GetHwnd(), &ps);
            }
            return 0;
        }
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

void CCaption::Paint(HDC dc) {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_ACTIVECAPTION));
    const HFONT previous = SelectFont(dc, m_font);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    SetBkColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
    SetBkMode(dc, OPAQUE);
    RECT text{client.left + kInset, client.top, client.right - kInset, client.bottom};
    DrawText(dc, m_text, &text, m_flags | DT_NOPREFIX);
    // Puts the old font back, since a font still selected into a DC cannot be deleted.
    SelectFont(dc, previous);
}

}  // namespace NGui

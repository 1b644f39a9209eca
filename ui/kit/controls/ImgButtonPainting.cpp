/*
 * Lays out and paints the image button. OnDrawItem has Draw compose the picture off screen and
 * copies it to the item's device context in one step. ImageRect places the image first and
 * TextRect fits the text around it, so the text's place depends on the image's. The font and text
 * height come from Initialise, which Create must have run before.
 */
#include "platform/gdi/Blit.h"
#include "platform/gdi/CMemorySurface.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/controls/CImgButton.h"

// The image button's drawing, double-buffered: background (pressed, checked or hot fills), image, text and focus.

namespace NGui::NImgButton {

using namespace plat;

namespace {

constexpr int kImageInset = 5;
constexpr int kTextInset = 3;

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    // Keeps the three colour bytes only, so a colour with bits set above them, such as that of
    // GetHighlightColor, still makes a plain brush.
    HBRUSH brush = CreateSolidBrush(colour & 0xFFFFFF);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace

RECT CImgButton::ImageRect(const RECT& client) const {
    const int w = m_image.GetWidth();
    const int h = m_image.GetHeight();
    if (w <= 0 || h <= 0) {
        // An empty rectangle stands for no image; TextRect then gives the text the whole inset
        // client area.
        return {};
    }
    // Only text below the image takes room from it. In a 100 by 60 client with a centred 32 by 32
    // image and text 16 high, left is 34 and top is (60 - 16 - 32) / 2 = 6, so the image ends at
    // 38 and its text runs from 41 to 58.
    const int below = m_textPosition == 2 ? m_textHeight : 0;
    RECT rect{};
    rect.left = m_horizontal == 2   ? client.left + kImageInset
                : m_horizontal == 1 ? client.left + (client.right - client.left - w) / 2
                                    : client.right - kImageInset - w;
    rect.top = m_vertical == 0   ? client.top + kImageInset
               : m_vertical == 1 ? client.top + (client.bottom - client.top - below - h) / 2
                                 : client.bottom - h - kImageInset - below;
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    return rect;
}

RECT CImgButton::TextRect(const RECT& client, const RECT& image) const {
    RECT rect = client;
    InflateRect(&rect, -kTextInset, -kTextInset);
    if (IsRectEmpty(&image)) {
        return rect;
    }
    switch (m_textPosition) {
        case 0:
            rect.left = 2;
            rect.right = image.left;
            break;
        case 1:
            rect.left = client.right - (image.right - image.left) - 2;
            rect.right = client.right - 2;
            break;
        case 2:
            rect.top = image.bottom + 3;
            rect.bottom = client.bottom - 2;
            break;
        default:
            rect.top = 2;
            rect.bottom = image.top;
            break;
    }
    return rect;
}

void CImgButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    THEMES::OFFSCREEN::CMemorySurface buffer;
    // Without a buffer nothing is painted this time. The buffer lasts for this one paint.
    if (!buffer.SetSize(client.right, client.bottom)) {
        return;
    }
    Draw(buffer.GetDC(), client, item.itemState);
    BitBlt(item.hDC, 0, 0, client.right, client.bottom, buffer.GetDC(), 0, 0, SRCCOPY);
}

void CImgButton::Draw(HDC dc, const RECT& client, UINT state) {
    const bool pressed = state & ODS_SELECTED;
    const bool focused = state & ODS_FOCUS;
    const bool enabled = !(state & ODS_DISABLED);
    // Shifts image and text by a pixel down and right, which makes the button look pushed in while
    // held or checked.
    const int offset = pressed || m_checked ? 1 : 0;
    Fill(dc, client, GetBackgroundColor());
    // Pressed and checked take precedence over hot, and a disabled button gets neither fill.
    if (enabled && (pressed || m_checked)) {
        Fill(dc, client, GetPressedFillColor());
    } else if (enabled && m_hot) {
        Fill(dc, client, m_hotColour);
    }
    RECT image = ImageRect(client);
    OffsetRect(&image, offset, offset);
    if (enabled && !IsRectEmpty(&image)) {
        m_image.Draw(dc, image.left, image.top, image.right - image.left, image.bottom - image.top, 255);
    }
    // Takes the image's unshifted place because the offset is applied to the result below; passing
    // the shifted one would move the text twice.
    RECT text = TextRect(client, ImageRect(client));
    OffsetRect(&text, offset, offset);
    const bool highlighted = enabled && (pressed || m_checked || m_hot);
    SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor());
    SetBkMode(dc, TRANSPARENT);
    const HFONT previous = SelectFont(dc, m_font);
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next character.
    DrawText(dc, m_text, &text, m_textFlags | DT_NOPREFIX);
    SelectFont(dc, previous);
    // Windows can hide focus cues until the keyboard is used, so the rectangle is drawn only when
    // the window's UI state allows it.
    const auto cues = static_cast<WORD>(SendMessage(GetHwnd(), WM_QUERYUISTATE, 0, 0));
    if (focused && !(cues & UISF_HIDEFOCUS)) {
        RECT focus = client;
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace NGui::NImgButton

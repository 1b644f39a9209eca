/*
 * Paints the band at the top of a wizard sheet: window-coloured background, bitmap at the right,
 * then the current page's title and subtitle. The divider control fixes the band's height, and the
 * bitmap's left edge limits the text. ShowsHeader must be true before PaintWizardHeader is called,
 * as the latter indexes the current page unchecked.
 */
#include "platform/toolkit/sheet/WizardHeader.h"

#include <algorithm>

#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

constexpr int kTitleLeft = 22;
constexpr int kSubTitleLeft = 44;
constexpr int kTextTop = 8;
constexpr int kTextGap = 8;

// The header's bottom: the divider's top, in the sheet's client coordinates.
int HeaderBottom(HWND sheet) {
    RECT divider;
    if (!GetWindowRect(GetDlgItem(sheet, ID_WIZHEADERDIVIDER), &divider)) {
        return 0;
    }
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&divider), 2);
    return divider.top;
}

HFONT TitleFont(HWND sheet, SheetState& state) {
    // Made once from the sheet's font and then kept; if that fails it stays null, the title uses
    // the font already in the DC, and the next paint tries again.
    if (!state.titleFont) {
        LOGFONT font;
        if (GetFontInfo(reinterpret_cast<HFONT>(SendMessage(sheet, WM_GETFONT, 0, 0)), &font)) {
            font.lfWeight = 700;
            state.titleFont = CreateFontIndirect(&font);
        }
    }
    return state.titleFont;
}

// The bitmap at the header's right, centred in its height; where the bitmap's left edge lies.
int DrawBitmap(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAP info;
    if (!bitmap || !GetObject(bitmap, sizeof(info), &info)) {
        return width;
    }
    const HDC source = CreateCompatibleDC(dc);
    const HBITMAP old = SelectObject(source, bitmap);
    // In a 400x60 header a 50x40 bitmap lands at 350,10; one 80 high starts at 0 and is cut to 60.
    const int left = width - info.bmWidth;
    BitBlt(dc, left, std::max(0, (height - info.bmHeight) / 2), info.bmWidth, std::min<int>(info.bmHeight, height),
           source, 0, 0, SRCCOPY);
    // The bitmap belongs to the state and must be out of the DC before that is deleted.
    SelectObject(source, old);
    DeleteDC(source);
    return std::max(0, left);
}

}  // namespace

bool ShowsHeader(const SheetState& state) {
    return (state.flags & PSH_WIZARD97) && (state.flags & PSH_HEADER) && state.current >= 0 &&
           !(state.pages[state.current].page->description.dwFlags & PSP_HIDEHEADER);
}

void PaintWizardHeader(HWND sheet, HDC dc, SheetState& state) {
    RECT client;
    GetClientRect(sheet, &client);
    const int bottom = HeaderBottom(sheet);
    RECT header{0, 0, client.right, bottom};
    FillRect(dc, &header, GetSysColorBrush(COLOR_WINDOW));
    const int textRight = DrawBitmap(dc, state.headerBitmap, client.right, bottom) - kTextGap;
    const PROPSHEETPAGE& page = state.pages[state.current].page->description;
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (page.dwFlags & PSP_USEHEADERTITLE) {
        // With a bottom of 60 the title has 8 to 30 and the subtitle 30 to 60.
        RECT title{kTitleLeft, kTextTop, textRight, bottom / 2};
        if (const HFONT font = TitleFont(sheet, state)) {
            SelectObject(dc, font);
        }
        DrawText(dc, page.pszHeaderTitle, &title, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (page.dwFlags & PSP_USEHEADERSUBTITLE) {
        RECT subTitle{kSubTitleLeft, bottom / 2, textRight, bottom};
        // The bold title font may still be selected, so the sheet's own is put back first.
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(sheet, WM_GETFONT, 0, 0)));
        DrawText(dc, page.pszHeaderSubTitle, &subTitle, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // Also takes the cached title font out of the DC, so the state can delete it later.
    RestoreDC(dc, saved);
}

}  // namespace plat::detail

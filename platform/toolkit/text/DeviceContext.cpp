#include "platform/toolkit/text/DeviceContext.h"

#include "platform/kernel/Thread.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat {

struct HDC__ {
    HFONT font;
};

namespace {

LOGFONT SelectedFont(HDC dc) {
    LOGFONT font;
    if (!dc || !GetFontInfo(dc->font, &font)) {
        font = MessageFont();
    }
    return font;
}

}  // namespace

HDC GetDC(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto windowFont = hwnd ? reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)) : nullptr;
    return new HDC__{windowFont ? windowFont : GetStockFont(DEFAULT_GUI_FONT)};
}

bool ReleaseDC(HWND, HDC dc) {
    delete dc;
    return dc != nullptr;
}

HFONT SelectFont(HDC dc, HFONT font) {
    if (!dc) {
        return nullptr;
    }
    const HFONT previous = dc->font;
    dc->font = font;
    return previous;
}

bool GetTextExtentPoint32(HDC dc, std::wstring_view text, SIZE* size) {
    if (!dc || !size) {
        return false;
    }
    *size = MeasureText(SelectedFont(dc), text);
    size->cy = MeasureFont(SelectedFont(dc)).tmHeight;
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (!dc || !metrics) {
        return false;
    }
    *metrics = MeasureFont(SelectedFont(dc));
    return true;
}

int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case BITSPIXEL:
            return 32;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

}  // namespace plat

#pragma once

#include <string>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"

namespace plat {

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    // Negative: the character height in pixels; positive: the cell height; 0: the default size.
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    wchar_t lfFaceName[LF_FACESIZE] = {};
};

// Fonts are descriptions: every face is drawn and measured as DejaVu Sans (the one family the program ships
// through its packages), so that text metrics are the same on every machine.
HFONT CreateFontIndirect(const LOGFONT* font);
// Deleting a stock font does nothing.
bool DeleteFont(HFONT font);
bool GetFontInfo(HFONT font, LOGFONT* out);

constexpr int DEFAULT_GUI_FONT = 17;
// The stock font DEFAULT_GUI_FONT: the message font.
HFONT GetStockFont(int kind);

// The face every font is measured with.
constexpr const wchar_t* kFontFace = L"DejaVu Sans";

}  // namespace plat

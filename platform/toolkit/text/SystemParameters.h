#pragma once

#include "platform/toolkit/text/Font.h"

namespace plat {

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;

struct NONCLIENTMETRICS {
    UINT cbSize = sizeof(NONCLIENTMETRICS);
    int iBorderWidth = 0;
    int iScrollWidth = 0;
    int iScrollHeight = 0;
    int iCaptionWidth = 0;
    int iCaptionHeight = 0;
    LOGFONT lfCaptionFont;
    int iSmCaptionWidth = 0;
    int iSmCaptionHeight = 0;
    LOGFONT lfSmCaptionFont;
    int iMenuWidth = 0;
    int iMenuHeight = 0;
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
    LOGFONT lfMessageFont;
    int iPaddedBorderWidth = 0;
};

// The parameters of the desktop: SPI_GETWORKAREA fills a RECT (WorkArea: the display's, else the whole headless
// screen), and
// SPI_GETNONCLIENTMETRICS a NONCLIENTMETRICS whose cbSize must be at least the size of the structure; every font
// in it is the message font, DejaVu Sans 9 pt at 96 DPI. False for any other request.
bool SystemParametersInfo(UINT action, UINT size, void* out, UINT flags);

// The message font (DejaVu Sans 9 pt at 96 DPI).
LOGFONT MessageFont();

}  // namespace plat

/*
 * Answers two desktop queries, the work area and the non-client metrics, filling the caller's
 * structure from the system metrics and the message font.
 */
#include "platform/toolkit/text/SystemParameters.h"

#include <cwchar>

#include "platform/kernel/Thread.h"
#include "platform/ui/SystemMetrics.h"

namespace plat {

LOGFONT MessageFont() {
    LOGFONT font;
    // 9 * 96 / 72 = 12, negative because it is the character height and not the cell height.
    font.lfHeight = -12;  // 9 pt at 96 DPI
    font.lfWeight = FW_NORMAL;
    // Copying one less than the array holds leaves the zero that already ends it.
    std::wcsncpy(font.lfFaceName, kFontFace, LF_FACESIZE - 1);
    return font;
}

bool SystemParametersInfo(UINT action, UINT size, void* out, UINT) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (action == SPI_GETWORKAREA) {
        *static_cast<RECT*>(out) = WorkArea();
        return true;
    }
    auto* metrics = static_cast<NONCLIENTMETRICS*>(out);
    // The action is tested first, so memory passed for another request is not read as this
    // structure. A default-made NONCLIENTMETRICS passes the size tests when its own size is given.
    if (action != SPI_GETNONCLIENTMETRICS || size < sizeof(NONCLIENTMETRICS) || metrics->cbSize < size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    metrics->iBorderWidth = GetSystemMetrics(SM_CXFRAME);
    metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    metrics->iCaptionWidth = GetSystemMetrics(SM_CYCAPTION);
    metrics->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics->iSmCaptionWidth = GetSystemMetrics(SM_CYCAPTION);
    metrics->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics->iMenuWidth = GetSystemMetrics(SM_CYMENU);
    metrics->iMenuHeight = GetSystemMetrics(SM_CYMENU);
    metrics->lfCaptionFont = metrics->lfSmCaptionFont = metrics->lfMenuFont = metrics->lfStatusFont =
        metrics->lfMessageFont = MessageFont();
    return true;
}

}  // namespace plat

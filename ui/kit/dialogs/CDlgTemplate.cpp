/*
 * Loads a dialog template and, where it names a font, puts the desktop's message font in its
 * place, converting the font's height in pixels to the points a template uses.
 */
#include "ui/kit/dialogs/CDlgTemplate.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/Painting.h"

namespace kit {

namespace {

plat::DialogFontTemplate SystemMessageFont() {
    plat::NONCLIENTMETRICS metrics;
    // This font stays in use when the metrics query below fails.
    plat::LOGFONT font = plat::MessageFont();
    if (plat::SystemParametersInfo(plat::SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        font = metrics.lfMessageFont;
    }
    const plat::HDC screen = plat::GetDC(nullptr);
    const int dpi = plat::GetDeviceCaps(screen, plat::LOGPIXELSY);
    plat::ReleaseDC(nullptr, screen);
    plat::DialogFontTemplate result;
    // A negative height is the character height in pixels; a cell height is taken as it stands.
    const long height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    if (height > 0 && dpi > 0) {
        // At 96 dpi a height of -12 gives 12 * 72 / 96 = 9 points; the division drops fractions,
        // so -11 gives 8. With a zero height or resolution the template's default size stands.
        result.pointSize = static_cast<plat::WORD>(height * 72 / dpi);
    }
    result.weight = static_cast<plat::WORD>(font.lfWeight);
    result.italic = font.lfItalic != 0;
    result.face = font.lfFaceName;
    return result;
}

}  // namespace

std::optional<plat::DialogTemplate> LoadMessageFontTemplate(plat::WORD id) {
    std::optional<plat::DialogTemplate> dialog = plat::LoadDialogTemplate(id);
    // A template that lacks either the style flag or the font entry is returned unchanged.
    if (dialog && (dialog->style & plat::DS_SETFONT) && dialog->font) {
        dialog->font = SystemMessageFont();
    }
    return dialog;
}

}  // namespace kit

/*
 * Derives the row's three fonts from the dialog font and looks up the brush behind the rows. Set
 * makes own copies from the font's description, so the dialog font stays the caller's; Background
 * falls back to a system brush until a parent has supplied one.
 */
#include "ui/kit/rows/RowFonts.h"

#include "platform/gdi/Colour.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/MessageQueue.h"

namespace kit {

namespace {

// The old font must not be selected in a DC at this point, as GDI does not delete a font in use.
plat::HFONT ReplaceFont(plat::HFONT old, const plat::LOGFONT& font) {
    if (old) {
        plat::DeleteFont(old);
    }
    return plat::CreateFontIndirect(&font);
}

}  // namespace

RowFonts::~RowFonts() {
    for (const plat::HFONT font : {m_regular, m_bold, m_small}) {
        if (font) {
            plat::DeleteFont(font);
        }
    }
}

void RowFonts::Set(plat::HFONT dialogFont, plat::HWND parent, bool highDpi) {
    plat::LOGFONT font;
    if (!plat::GetFontInfo(dialogFont, &font)) {
        return;
    }
    m_regular = ReplaceFont(m_regular, font);
    plat::LOGFONT bold = font;
    bold.lfWeight = plat::FW_BOLD;
    m_bold = ReplaceFont(m_bold, bold);
    plat::LOGFONT small = font;
    small.lfWeight = plat::FW_NORMAL;
    small.lfHeight = highDpi ? -15 : -9;
    m_small = ReplaceFont(m_small, small);
    // WM_CTLCOLORDLG goes out with 0 in place of a DC, so the parent's handler has to answer
    // without one.
    m_background = parent ? reinterpret_cast<plat::HBRUSH>(plat::SendMessage(parent, plat::WM_CTLCOLORDLG, 0,
                                                                             reinterpret_cast<plat::LPARAM>(parent)))
                          : nullptr;
}

plat::HBRUSH RowFonts::Background() const {
    return m_background ? m_background : plat::GetSysColorBrush(plat::COLOR_BTNFACE);
}

}  // namespace kit

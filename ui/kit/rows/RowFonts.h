#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"

namespace kit {

// The fonts and brush a contact row paints with: regular (the dialog font), bold (weight 700), small (weight 400,
// -9 px or -15 px at high DPI) and the dialog background brush the parent answers WM_CTLCOLORDLG with. Owns the
// fonts; the brush is the parent's. UI thread.
class RowFonts {
public:
    RowFonts() = default;
    ~RowFonts();
    RowFonts(const RowFonts&) = delete;
    RowFonts& operator=(const RowFonts&) = delete;

    // Each earlier font is deleted when replaced; nothing changes for a font that cannot be read.
    void Set(plat::HFONT dialogFont, plat::HWND parent, bool highDpi);
    plat::HFONT Regular() const { return m_regular; }
    plat::HFONT Bold() const { return m_bold; }
    plat::HFONT Small() const { return m_small; }
    // The parent's brush, else the button face's.
    plat::HBRUSH Background() const;

private:
    plat::HFONT m_regular = nullptr;
    plat::HFONT m_bold = nullptr;
    plat::HFONT m_small = nullptr;
    plat::HBRUSH m_background = nullptr;
};

}  // namespace kit

#pragma once

#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"

// The small clear (x) button inside an edit box: an owner-drawn button taken over, drawn from a two-frame strip
// (normal above pressed) over the edit box's own background. A press released over the image sends WM_COMMAND
// with the button's id to the parent, once.
class CClearButton : public kit::KitWindow {
public:
    static constexpr plat::WORD kImage = 303;
    static constexpr plat::WORD kHighDpiImage = 379;

    using kit::KitWindow::SubclassWindow;
    bool LoadImage(bool highDpi);
    int GetImageWidth() const { return m_image.GetFrameWidth(); }
    int GetImageHeight() const { return m_image.GetFrameHeight(); }
    // The parent's WM_DRAWITEM for the button, reflected to it.
    void OnDrawItem(const plat::DRAWITEMSTRUCT& item);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    bool CursorOverImage() const;
    void Repaint();

    CAnimation m_image;
    THEMES::OFFSCREEN::CMemorySurface m_buffer;
    bool m_pressed = false;
};

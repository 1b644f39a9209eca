#pragma once

#include <string>

#include "platform/gdi/CMemorySurface.h"
#include "platform/gdi/Region.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "ui/kit/controls/ButtonTooltip.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"

// An owner-drawn button of a dialog shown as an image: three frames of one PNG side by side (normal, pressed, and
// the shape that may be clicked, whose black corners are cut away), a focus rectangle only when the focus came
// from the keyboard, and an optional tooltip. The dialog subclasses its button with it, loads the image and
// forwards WM_DRAWITEM to DrawButton first. Used on the UI thread.
class CODButton : public kit::KitWindow {
public:
    explicit CODButton(plat::WORD image);
    ~CODButton() override;

    using kit::KitWindow::SubclassWindow;
    // Loads the picture; the click shape is cut from frame 2 once. Nothing before the button has a parent.
    void SetupImage();
    // False without a window; the tooltip covers the frame and shows the latest text.
    bool SetTooltip(const std::wstring& text);
    // Paints the button when `item` is its own; false otherwise.
    bool DrawButton(const plat::DRAWITEMSTRUCT& item);
    plat::SIZE GetFrameSize() const { return {m_frames.GetFrameWidth(), m_frames.GetFrameHeight()}; }

protected:
    // The frame to draw: pressed (1) while the button is held down, else normal (0).
    virtual int GetFrameIndex(const plat::DRAWITEMSTRUCT& item);
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void MakeClickRegion();
    bool InClickRegion(plat::LPARAM point) const;
    plat::LRESULT OnNotify(plat::LPARAM lParam);

    const plat::WORD m_image;
    CAnimation m_frames;
    plat::RECT m_insets{2, 2, 2, 2};
    THEMES::OFFSCREEN::CMemorySurface m_buffer;
    plat::HRGN m_clickRegion = nullptr;
    kit::ButtonTooltip m_tooltip;
    bool m_inClick = false;
    bool m_noFocusRect = false;
};

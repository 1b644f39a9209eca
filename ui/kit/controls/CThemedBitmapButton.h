#pragma once

#include <string>

#include "platform/toolkit/controls/OwnerDraw.h"
#include "ui/kit/controls/ButtonTooltip.h"
#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/drawing/CAnimation.h"

// A push button drawing one of four square frames of a PNG strip (normal, hot, pressed, disabled) over the
// classic button face. Takes over an owner-drawn button; the parent reflects WM_DRAWITEM to OnDrawItem. Hot means
// hovered with the hover style, else focused.
class CThemedBitmapButton : public kit::KitWindow {
public:
    CThemedBitmapButton(plat::WORD image, bool hover);

    using kit::KitWindow::SubclassWindow;
    bool IsLoaded() const { return m_frames.GetFrameCount() > 0; }
    plat::SIZE GetFrameSize() const { return {m_frames.GetFrameWidth(), m_frames.GetFrameHeight()}; }
    void OnDrawItem(const plat::DRAWITEMSTRUCT& item);
    // False without a window; the tooltip covers the button and shows the latest text.
    bool SetTooltip(const std::wstring& text);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    CAnimation m_frames;
    kit::ButtonTooltip m_tooltip;
    bool m_hoverStyle;
    bool m_hovering = false;
};

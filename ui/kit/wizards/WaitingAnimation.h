#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"
#include "ui/kit/drawing/CAnimation.h"

namespace WIZARDS {

// The turning picture of a wizard's waiting page: a strip of square frames, each tick drawing the next one over the
// dialog's background off screen and then onto the page's centre; a repaint shows the frame drawn last. Used on the
// UI thread.
class WaitingAnimation {
public:
    WaitingAnimation() = default;
    ~WaitingAnimation();
    WaitingAnimation(const WaitingAnimation&) = delete;
    WaitingAnimation& operator=(const WaitingAnimation&) = delete;

    // Takes the strip.
    void Load(plat::HBITMAP strip);
    void Tick(plat::HWND page);
    // The page's WM_PAINT.
    void Paint(plat::HWND page);
    void Release();

private:
    void ShowFrame(plat::HWND page, plat::HDC dc);

    CAnimation m_animation;
    plat::HBITMAP m_frame = nullptr;
    // A frame was drawn since the strip was loaded.
    bool m_drawn = false;
};

}  // namespace WIZARDS

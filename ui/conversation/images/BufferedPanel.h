#pragma once

#include "platform/gdi/CMemorySurface.h"
#include "ui/kit/controls/KitWindow.h"

// A child panel of the viewer that paints its whole client area off the screen first, so that nothing flickers
// when it changes; it never erases its background. Used on the UI thread.
class BufferedPanel : public kit::KitWindow {
protected:
    // A child window of the class `className`, visible, clipping its siblings and children.
    plat::HWND CreatePanel(const wchar_t* className, plat::HWND parent, const plat::RECT& rect);
    void Repaint();

    virtual void OnCreate() {}
    // Paints all of `client` on `dc`, the buffer.
    virtual void PaintBuffer(plat::HDC dc, const plat::RECT& client) = 0;

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Paint(plat::HDC dc);

    THEMES::OFFSCREEN::CMemorySurface m_buffer;
};

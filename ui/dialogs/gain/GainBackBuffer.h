#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"

namespace dialogs {

// A window's back buffer: a bitmap of the client area's size, painted whole and then copied to the screen in one
// piece, so that a resize never shows a half-painted background. UI thread.
class GainBackBuffer {
public:
    GainBackBuffer() = default;
    ~GainBackBuffer();
    GainBackBuffer(const GainBackBuffer&) = delete;
    GainBackBuffer& operator=(const GainBackBuffer&) = delete;

    // The client area's new size; the next paint makes the bitmap anew.
    void Resize(int width, int height);
    // Fills the buffer with `brush` and copies it onto `target` at the client area's origin.
    void Paint(plat::HDC target, plat::HBRUSH brush);

private:
    void Release();

    int m_width = 0;
    int m_height = 0;
    plat::HBITMAP m_bitmap = nullptr;
};

}  // namespace dialogs

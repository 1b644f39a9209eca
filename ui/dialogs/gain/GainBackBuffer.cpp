/*
 * Fills an area with a brush off screen and copies it to the target in one step. Resize drops the
 * bitmap when the size changes, and the next Paint makes a new one to fit; until then it is
 * reused.
 */
#include "ui/dialogs/gain/GainBackBuffer.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Shapes.h"

namespace dialogs {

GainBackBuffer::~GainBackBuffer() {
    Release();
}

void GainBackBuffer::Resize(int width, int height) {
    if (width != m_width || height != m_height) {
        Release();
        m_width = width;
        m_height = height;
    }
}

void GainBackBuffer::Paint(plat::HDC target, plat::HBRUSH brush) {
    if (m_width <= 0 || m_height <= 0) {
        return;
    }
    if (m_bitmap == nullptr) {
        m_bitmap = plat::CreateCompatibleBitmap(target, m_width, m_height);
    }
    const plat::HDC buffer = plat::CreateCompatibleDC(target);
    if (m_bitmap == nullptr || buffer == nullptr) {
        if (buffer != nullptr) {
            plat::DeleteDC(buffer);
        }
        return;
    }
    const plat::HBITMAP old = plat::SelectObject(buffer, m_bitmap);
    const plat::RECT area{0, 0, m_width, m_height};
    plat::FillRect(buffer, &area, brush);
    plat::BitBlt(target, 0, 0, m_width, m_height, buffer, 0, 0, plat::SRCCOPY);
    // GDI does not delete a bitmap that is selected into a DC, so m_bitmap is taken out here to
    // let Release delete it later.
    plat::SelectObject(buffer, old);
    plat::DeleteDC(buffer);
}

void GainBackBuffer::Release() {
    if (m_bitmap != nullptr) {
        plat::DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
}

}  // namespace dialogs

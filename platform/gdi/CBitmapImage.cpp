#include "platform/gdi/CBitmapImage.h"

bool CBitmapImage::SetBitmap(plat::HBITMAP bitmap) {
    m_bitmap.reset(bitmap);
    return m_bitmap != nullptr;
}

int CBitmapImage::GetWidth() const {
    return m_bitmap ? m_bitmap->width : 0;
}

int CBitmapImage::GetHeight() const {
    return m_bitmap ? m_bitmap->height : 0;
}

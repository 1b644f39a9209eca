#pragma once

#include <memory>

#include "platform/gdi/Bitmap.h"

// A decoded picture kept for drawing: it owns one bitmap of the layer. Drawing arrives with the window system.
class CBitmapImage {
public:
    CBitmapImage() = default;
    CBitmapImage(const CBitmapImage&) = delete;
    CBitmapImage& operator=(const CBitmapImage&) = delete;

    // Takes the bitmap, freeing the one held before; whether a bitmap is held now.
    bool SetBitmap(plat::HBITMAP bitmap);
    // Null while none is held.
    const plat::BitmapObject* GetBitmap() const { return m_bitmap.get(); }
    int GetWidth() const;
    int GetHeight() const;

private:
    struct Deleter {
        void operator()(plat::HBITMAP bitmap) const { plat::DeleteObject(bitmap); }
    };

    std::unique_ptr<plat::BitmapObject, Deleter> m_bitmap;
};

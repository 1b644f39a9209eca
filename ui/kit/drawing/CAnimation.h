#pragma once

#include <mutex>

#include "platform/gdi/CMemorySurface.h"
#include "platform/toolkit/icons/ImageList.h"

// A strip of frames cut from one bitmap, drawn with per-pixel alpha (32-bit bitmaps), a colour key or as they
// are. Frames form a grid, frame n at column n mod columns and row n div columns. Every operation takes the
// animation's own lock, so that it may be drawn from any thread.
class CAnimation {
public:
    CAnimation() = default;
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;
    virtual ~CAnimation() = default;

    // Takes the bitmap; frames become squares of its height, max(width, height) / height of them. False for none.
    bool SetBitmap(plat::HBITMAP bitmap, plat::COLORREF transparent = plat::CLR_NONE);
    // Re-cut the grid (1 to the bitmap's width or height); false out of range or without a bitmap.
    bool SetFrameWidth(int width);
    bool SetFrameHeight(int height);

    // Draws `width` × `height` of frame n from (sourceX, sourceY) within it at (x, y); false for a frame past the
    // count or without a bitmap.
    bool DrawFrameEx(plat::HDC dc, int frame, int x, int y, int width, int height, plat::BYTE constantAlpha,
                     int sourceX, int sourceY);
    bool DrawFrame(plat::HDC dc, int frame, int x, int y, plat::BYTE constantAlpha);
    bool DrawCurrentFrame(plat::HDC dc, int x, int y, plat::BYTE constantAlpha);
    bool DrawAndAdvance(plat::HDC dc, int x, int y, plat::BYTE constantAlpha);
    // The next frame, 0 after the last.
    void NextFrame();
    void ResetFrame();
    int GetCurrentFrame() const;

    // An image list of every frame at the frame size; the caller destroys it.
    plat::HIMAGELIST CreateImageList();
    // An icon of the frame size showing frame n moved by (dx, dy); clear where the colour key is. The caller
    // destroys it.
    plat::HICON CreateFrameIcon(int frame, int dx = 0, int dy = 0);
    // A new 32-bit bitmap of frame n of the first row, premultiplied when the animation has alpha.
    plat::HBITMAP CopyFrameBitmap(int frame);

    int GetFrameCount() const;
    int GetFrameWidth() const;
    int GetFrameHeight() const;
    int GetBitmapWidth() const;
    int GetBitmapHeight() const;
    bool HasAlpha() const;
    void Clear();
    // Gives the bitmap up without deleting it.
    plat::HBITMAP Detach();

private:
    bool Frame(int frame, plat::POINT& origin) const;
    void Recount();
    void MakePremultiplied();
    plat::IconPixels FramePixels(int frame, int dx, int dy) const;
    bool Keyed() const { return m_transparent <= 0xFFFFFF; }
    void Reset();

    mutable std::recursive_mutex m_lock;
    THEMES::OFFSCREEN::CMemorySurface m_image;
    THEMES::OFFSCREEN::CMemorySurface m_premultiplied;
    plat::COLORREF m_transparent = plat::CLR_NONE;
    bool m_alpha = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_frameCount = 0;
    int m_current = 0;
};

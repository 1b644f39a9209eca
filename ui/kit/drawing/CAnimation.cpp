/*
 * Cuts one bitmap into a grid of equal frames and draws them or turns them into icons, image lists
 * and bitmaps. SetBitmap takes the picture with a square cut, SetFrameWidth and SetFrameHeight cut
 * it anew, and Frame maps a frame number to its origin for drawing and for reading pixels. A
 * premultiplied copy is made at the first alpha draw and lasts until Reset. The lock is recursive
 * because public methods call each other while holding it; the private helpers take none and rely
 * on their caller's.
 */
#include "ui/kit/drawing/CAnimation.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/Blit.h"

using namespace plat;
using Lock = std::lock_guard<std::recursive_mutex>;

bool CAnimation::SetBitmap(HBITMAP bitmap, COLORREF transparent) {
    const Lock lock(m_lock);
    // The old picture, key and frame position go first, so nothing of them is left when the attach
    // fails.
    Reset();
    if (!m_image.AttachBitmap(bitmap)) {
        return false;
    }
    m_transparent = transparent;
    m_alpha = m_image.GetBitsPerPixel() == 32;
    const SIZE size = m_image.GetSize();
    m_frameWidth = m_frameHeight = size.cy;
    // A strip of 160 by 32 gives 160 / 32 = 5 frames of 32 by 32.
    m_frameCount = std::max(size.cx, size.cy) / size.cy;
    return true;
}

void CAnimation::Reset() {
    m_image.Destroy();
    m_premultiplied.Destroy();
    m_transparent = CLR_NONE;
    m_alpha = false;
    m_frameWidth = m_frameHeight = m_frameCount = m_current = 0;
}

// Counts whole cells only: a picture of 100 by 64 cut at 32 by 32 has 2 rows of 3, so 6 frames,
// and the last 4 pixel columns belong to none. The current frame is pulled back to the last one
// when the count shrinks below it.
void CAnimation::Recount() {
    const SIZE size = m_image.GetSize();
    m_frameCount = (size.cy / m_frameHeight) * (size.cx / m_frameWidth);
    m_current = std::min(m_current, std::max(0, m_frameCount - 1));
}

bool CAnimation::SetFrameWidth(int width) {
    const Lock lock(m_lock);
    if (!m_image.GetBitmap() || width < 1 || width > m_image.GetSize().cx) {
        return false;
    }
    m_frameWidth = width;
    Recount();
    return true;
}

bool CAnimation::SetFrameHeight(int height) {
    const Lock lock(m_lock);
    if (!m_image.GetBitmap() || height < 1 || height > m_image.GetSize().cy) {
        return false;
    }
    m_frameHeight = height;
    Recount();
    return true;
}

bool CAnimation::Frame(int frame, POINT& origin) const {
    if (!m_image.GetBitmap() || frame < 0 || frame >= m_frameCount) {
        return false;
    }
    const int columns = m_image.GetSize().cx / m_frameWidth;
    // With 3 columns of 32 by 32 cells, frame 4 is in column 1 and row 1, so its origin is (32,
    // 32).
    origin = {frame % columns * m_frameWidth, frame / columns * m_frameHeight};
    return true;
}

// AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha. The work is done
// on a copy because FramePixels needs the straight alpha of m_image.
void CAnimation::MakePremultiplied() {
    if (m_premultiplied.GetBitmap()) {
        return;
    }
    const SIZE size = m_image.GetSize();
    if (m_premultiplied.SetSize(size.cx, size.cy)) {
        BitBlt(m_premultiplied.GetDC(), 0, 0, size.cx, size.cy, m_image.GetDC(), 0, 0, SRCCOPY);
        m_premultiplied.Premultiply();
    }
}

bool CAnimation::DrawFrameEx(HDC dc, int frame, int x, int y, int width, int height, BYTE constantAlpha, int sourceX,
                             int sourceY) {
    const Lock lock(m_lock);
    POINT origin;
    if (!Frame(frame, origin)) {
        return false;
    }
    const int fromX = origin.x + sourceX;
    const int fromY = origin.y + sourceY;
    // A colour key takes precedence over the alpha channel. Only this blended path uses
    // constantAlpha; the keyed and the plain copy ignore it.
    if (m_alpha && !Keyed()) {
        MakePremultiplied();
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        return AlphaBlend(dc, x, y, width, height, m_premultiplied.GetDC(), fromX, fromY, width, height, blend);
    }
    if (Keyed()) {
        return TransparentBlt(dc, x, y, width, height, m_image.GetDC(), fromX, fromY, width, height, m_transparent);
    }
    return BitBlt(dc, x, y, width, height, m_image.GetDC(), fromX, fromY, SRCCOPY);
}

bool CAnimation::DrawFrame(HDC dc, int frame, int x, int y, BYTE constantAlpha) {
    const Lock lock(m_lock);
    return DrawFrameEx(dc, frame, x, y, m_frameWidth, m_frameHeight, constantAlpha, 0, 0);
}

bool CAnimation::DrawCurrentFrame(HDC dc, int x, int y, BYTE constantAlpha) {
    const Lock lock(m_lock);
    return DrawFrame(dc, m_current, x, y, constantAlpha);
}

// The lock spans the draw and the step, so another thread cannot draw or advance between them. The
// frame moves on even when drawing failed.
bool CAnimation::DrawAndAdvance(HDC dc, int x, int y, BYTE constantAlpha) {
    const Lock lock(m_lock);
    const bool drawn = DrawCurrentFrame(dc, x, y, constantAlpha);
    NextFrame();
    return drawn;
}

void CAnimation::NextFrame() {
    const Lock lock(m_lock);
    m_current = m_current + 1 >= m_frameCount ? 0 : m_current + 1;
}

void CAnimation::ResetFrame() {
    const Lock lock(m_lock);
    m_current = 0;
}

int CAnimation::GetCurrentFrame() const {
    const Lock lock(m_lock);
    return m_current;
}

// The frame's pixels in straight alpha, rows from the top, on a clear ground.
IconPixels CAnimation::FramePixels(int frame, int dx, int dy) const {
    IconPixels pixels{m_frameWidth, m_frameHeight,
                      std::vector<std::uint32_t>(std::size_t(m_frameWidth) * m_frameHeight, 0)};
    POINT origin;
    std::vector<BYTE> bits;
    // On failure the caller gets the picture as it was made above: the frame's size, wholly clear.
    if (!Frame(frame, origin) ||
        !m_image.CopyBits({origin.x, origin.y, origin.x + m_frameWidth, origin.y + m_frameHeight}, bits)) {
        return pixels;
    }
    const int step = m_image.GetBitsPerPixel() / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, rounded up to 16.
    const std::size_t stride = (std::size_t(m_frameWidth) * step + 3) / 4 * 4;
    // CLR_NONE lies outside the 24 bits RGB yields, so without a key no pixel matches below and
    // pictures without alpha come out opaque.
    const COLORREF key = Keyed() ? m_transparent : CLR_NONE;
    // The bounds keep both the written and the read pixel inside the frame. With a width of 32, dx
    // 5 writes columns 5 to 31 from 0 to 26, and dx -5 writes 0 to 26 from 5 to 31.
    for (int y = std::max(0, dy); y < std::min(m_frameHeight, m_frameHeight + dy); ++y) {
        for (int x = std::max(0, dx); x < std::min(m_frameWidth, m_frameWidth + dx); ++x) {
            const BYTE* p = &bits[std::size_t(y - dy) * stride + std::size_t(x - dx) * step];
            const BYTE alpha = step == 4 && !Keyed() ? p[3] : (RGB(p[2], p[1], p[0]) == key ? 0 : 255);
            pixels.argb[std::size_t(y) * m_frameWidth + x] =
                std::uint32_t{alpha} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        }
    }
    return pixels;
}

HICON CAnimation::CreateFrameIcon(int frame, int dx, int dy) {
    const Lock lock(m_lock);
    POINT origin;
    // Frame is asked first so that a bad number gives null; FramePixels alone would yield a clear
    // picture for it.
    return Frame(frame, origin) ? CreateIconFromPixels(FramePixels(frame, dx, dy)) : nullptr;
}

HIMAGELIST CAnimation::CreateImageList() {
    const Lock lock(m_lock);
    if (!m_image.GetBitmap()) {
        return nullptr;
    }
    HIMAGELIST list =
        ImageList_Create(m_frameWidth, m_frameHeight, m_alpha ? ILC_COLOR32 : ILC_COLOR24 | ILC_MASK, m_frameCount, 1);
    for (int frame = 0; frame < m_frameCount && list; ++frame) {
        HICON icon = CreateIconFromPixels(FramePixels(frame, 0, 0));
        ImageList_AddIcon(list, icon);
        // The image list keeps its own copy of the picture, so the icon is needed only for the
        // call above.
        DestroyIcon(icon);
    }
    return list;
}

HBITMAP CAnimation::CopyFrameBitmap(int frame) {
    const Lock lock(m_lock);
    if (!m_image.GetBitmap() || frame < 0 || frame >= m_frameCount) {
        return nullptr;
    }
    THEMES::OFFSCREEN::CMemorySurface copy(true);
    if (!copy.SetSize(m_frameWidth, m_frameHeight)) {
        return nullptr;
    }
    const auto& from = m_premultiplied.GetBitmap() ? m_premultiplied : m_image;
    BitBlt(copy.GetDC(), 0, 0, m_frameWidth, m_frameHeight, from.GetDC(), frame * m_frameWidth, 0, SRCCOPY);
    return copy.Detach();
}

int CAnimation::GetFrameCount() const {
    const Lock lock(m_lock);
    return m_frameCount;
}

int CAnimation::GetFrameWidth() const {
    const Lock lock(m_lock);
    return m_frameWidth;
}

int CAnimation::GetFrameHeight() const {
    const Lock lock(m_lock);
    return m_frameHeight;
}

int CAnimation::GetBitmapWidth() const {
    const Lock lock(m_lock);
    return m_image.GetSize().cx;
}

int CAnimation::GetBitmapHeight() const {
    const Lock lock(m_lock);
    return m_image.GetSize().cy;
}

bool CAnimation::HasAlpha() const {
    const Lock lock(m_lock);
    return m_alpha;
}

void CAnimation::Clear() {
    const Lock lock(m_lock);
    Reset();
}

HBITMAP CAnimation::Detach() {
    const Lock lock(m_lock);
    // Must come before Reset, which destroys whatever the surface still holds.
    HBITMAP bitmap = m_image.Detach();
    Reset();
    return bitmap;
}

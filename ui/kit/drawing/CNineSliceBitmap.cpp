/*
 * Copies a picture into a surface of its own and works out the nine rectangles that divide it, so
 * that callers draw each part from GetSurface by the rectangle GetSlice gives. Cut clears the
 * earlier result before it checks anything, so after a failure the slices are empty and the corner
 * sizes 0.
 */
#include "ui/kit/drawing/CNineSliceBitmap.h"

#include "platform/gdi/Blit.h"

using namespace plat;

bool CNineSliceBitmap::Cut(HBITMAP bitmap, int cornerWidth, int cornerHeight) {
    THEMES::OFFSCREEN::CMemorySurface source;
    m_surface.Destroy();
    m_slices = {};
    m_cornerWidth = m_cornerHeight = 0;
    if (!source.AttachBitmap(bitmap)) {
        DeleteObject(bitmap);
        return false;
    }
    const SIZE size = source.GetSize();
    if (cornerWidth < 1 || cornerHeight < 1 || 2 * cornerWidth > size.cx || 2 * cornerHeight > size.cy ||
        !m_surface.SetSize(size.cx, size.cy)) {
        return false;
    }
    // Read as 24 bits, whatever the picture's depth.
    BitBlt(m_surface.GetDC(), 0, 0, size.cx, size.cy, source.GetDC(), 0, 0, SRCCOPY);
    m_cornerWidth = cornerWidth;
    m_cornerHeight = cornerHeight;
    // Four cut positions per axis, slice n running from position n to n + 1: a width of 30 with
    // corners of 10 gives 0, 10, 20 and 30.
    const LONG columns[] = {0, cornerWidth, size.cx - cornerWidth, size.cx};
    const LONG rows[] = {0, cornerHeight, size.cy - cornerHeight, size.cy};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m_slices[row * 3 + column] = {columns[column], rows[row], columns[column + 1], rows[row + 1]};
        }
    }
    // The edges are the corner's width, in the middle of the picture's width: what is tiled along them.
    m_slices[kTop] = {cornerWidth, 0, 2 * cornerWidth, cornerHeight};
    m_slices[kBottom] = {cornerWidth, size.cy - cornerHeight, 2 * cornerWidth, size.cy};
    return true;
}

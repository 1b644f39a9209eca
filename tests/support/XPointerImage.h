#pragma once

#include <vector>

struct _XDisplay;

namespace test {

// What $DISPLAY shows as the pointer (XFixes), read on a connection of its own, and windows that show a cursor of
// the X cursor font for a test to compare with.
class XPointerImage {
public:
    XPointerImage();
    ~XPointerImage();
    XPointerImage(const XPointerImage&) = delete;
    XPointerImage& operator=(const XPointerImage&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    // The pointer's image now: its width and height, then its pixels.
    std::vector<unsigned long> Now();
    // Shows a window at (x, y) of `size` × `size` over everything, with the cursor font's `glyph` (XC_watch, ...).
    void ShowGlyphWindow(int x, int y, int size, unsigned glyph);

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace test

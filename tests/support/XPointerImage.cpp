/*
 * Reads the pointer's current image through XFixes and puts up windows with a known cursor, so
 * that the two images can be compared. Without a display or the extension the connection stays
 * null, so IsOpen is to be asked before the other methods are used.
 */
#include "tests/support/XPointerImage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace test {

XPointerImage::XPointerImage() : m_display(XOpenDisplay(nullptr)) {
    int eventBase = 0;
    int errorBase = 0;
    if (m_display && !XFixesQueryExtension(m_display, &eventBase, &errorBase)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

XPointerImage::~XPointerImage() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

std::vector<unsigned long> XPointerImage::Now() {
    std::vector<unsigned long> image;
    if (XFixesCursorImage* cursor = XFixesGetCursorImage(m_display)) {
        image = {cursor->width, cursor->height};
        // XFixes holds each pixel in an unsigned long, so a 16 × 16 cursor gives 2 + 256 = 258
        // items.
        image.insert(image.end(), cursor->pixels, cursor->pixels + std::size_t(cursor->width) * cursor->height);
        XFree(cursor);
    }
    return image;
}

void XPointerImage::ShowGlyphWindow(int x, int y, int size, unsigned glyph) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = XCreateFontCursor(m_display, glyph);
    const Window window = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(size),
                                        static_cast<unsigned>(size), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWCursor, &attributes);
    XMapRaised(m_display, window);
    // The server keeps the cursor while the window uses it; only this client's id for it goes.
    XFreeCursor(m_display, attributes.cursor);
    XSync(m_display, False);
}

}  // namespace test

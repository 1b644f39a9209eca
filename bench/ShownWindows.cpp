/*
 * Looks a window up by title afresh on each call, so no handle is kept that could go stale.
 * Painted and ShowsGreen judge a snapshot from Pixels, which locates the window through m_display
 * and reads that rectangle through m_screen. Callers check IsOpen first, since a failed connection
 * leaves m_display null.
 */
#include "bench/ShownWindows.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "tests/support/StatusGreen.h"
#include "tests/support/XErrorTrap.h"
#include "tests/support/XWindowTitles.h"

ShownWindows::ShownWindows() : m_display(XOpenDisplay(nullptr)) {}

ShownWindows::~ShownWindows() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

bool ShownWindows::Viewable(const std::string& utf8Title) {
    // Set before the lookup: the window can vanish between two requests, and Xlib's default error
    // handler would end the process.
    test::XErrorTrap trap(m_display);
    const Window window = test::TopLevelTitled(m_display, utf8Title);
    XWindowAttributes attributes{};
    return window && XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

bool ShownWindows::Painted(const std::string& utf8Title) {
    const std::vector<std::uint32_t> pixels = Pixels(utf8Title);
    const auto black = static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), 0u));
    // The empty test comes first because front() needs an element; exactly half black already
    // fails, as 50 of 100 pixels.
    return !pixels.empty() && black < pixels.size() / 2 &&
           std::any_of(pixels.begin(), pixels.end(), [&](std::uint32_t pixel) { return pixel != pixels.front(); });
}

bool ShownWindows::ShowsGreen(const std::string& utf8Title) {
    const std::vector<std::uint32_t> pixels = Pixels(utf8Title);
    return std::any_of(pixels.begin(), pixels.end(), test::IsStatusGreen);
}

// Read from the root window, as the screen shows it, so that a window's own contents that are not on the screen yet
// do not count; the window may go at any moment, which is no error here.
std::vector<std::uint32_t> ShownWindows::Pixels(const std::string& utf8Title) {
    test::XErrorTrap trap(m_display);
    const Window window = test::TopLevelTitled(m_display, utf8Title);
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0;
    int y = 0;
    // The position in the attributes is relative to the parent, perhaps a window manager's frame,
    // so the origin is translated to root coordinates.
    if (!window || !XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(m_display, window, attributes.root, 0, 0, &x, &y, &child)) {
        return {};
    }
    // Cuts off what hangs over the right edge: 400 wide at x 800 on a 1024 screen leaves 224.
    const int width = std::min(attributes.width, DisplayWidth(m_display, DefaultScreen(m_display)) - x);
    const int height = std::min(attributes.height, DisplayHeight(m_display, DefaultScreen(m_display)) - y);
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        return {};
    }
    return m_screen.Screenshot(x, y, width, height);
}

/*
 * Keeps the program's idea of the screen (size, work area and DPI) in step with the X display's
 * root window. The constructor subscribes to root events, publishes the first values and registers
 * a DPI source; the destructor withdraws both. In between, OnEvent must be given the connection's
 * events, and it rereads whichever value a root change affects. The stored size feeds both the
 * work area's clamping and the DPI fallback.
 */
#include "platform/ui/X11Screen.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/ScreenDpi.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/X11Properties.h"
#include "platform/ui/XResources.h"

namespace plat::detail {
namespace {

constexpr double kMillimetresPerInch = 25.4;

// The string is built from the item count, so an absent property gives an empty text.
std::string Text(Display* display, ::Window root, Atom property) {
    unsigned long count = 0;
    const PropertyValue value = ReadProperty(display, root, property, XA_STRING, 8, &count);
    return value ? std::string(reinterpret_cast<const char*>(value.get()), count) : std::string();
}

void WatchRoot(Display* display, ::Window root) {
    // The other parts on the connection keep what they asked of the root window.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    // XSelectInput replaces this connection's whole mask on the window, hence the old bits are
    // added back. The two new ones bring the PropertyNotify and ConfigureNotify that OnEvent
    // handles.
    XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
}

}  // namespace

X11Screen::X11Screen(Display* display)
    : m_display(display),
      m_root(DefaultRootWindow(display)),
      m_workArea(XInternAtom(display, "_NET_WORKAREA", False)),
      m_currentDesktop(XInternAtom(display, "_NET_CURRENT_DESKTOP", False)),
      m_resources(XInternAtom(display, "RESOURCE_MANAGER", False)),
      m_size{DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))} {
    // Watching comes before reading, so a change that falls between the two still arrives as an
    // event and is read again.
    WatchRoot(display, m_root);
    ReadArea();
    ReadDpi();
    // The source captures its own copy of m_dpi and not `this`, and is set after ReadDpi has
    // stored a first value.
    SetScreenDpiSource([dpi = m_dpi] { return dpi->load(); });
}

X11Screen::~X11Screen() {
    SetScreenDpiSource({});
    SetDisplayScreen(std::nullopt);
}

// True means the event was the root window's, even if nothing here reacted to it.
bool X11Screen::OnEvent(const XEvent& event) {
    if (event.xany.window != m_root) {
        return false;
    }
    if (event.type == ConfigureNotify) {
        m_size = {event.xconfigure.width, event.xconfigure.height};
        ReadArea();
    } else if (event.type == PropertyNotify &&
               (event.xproperty.atom == m_workArea || event.xproperty.atom == m_currentDesktop)) {
        ReadArea();
    } else if (event.type == PropertyNotify && event.xproperty.atom == m_resources) {
        ReadDpi();
    }
    return true;
}

// The current desktop's rectangle of _NET_WORKAREA (x, y, width and height for each desktop), within the screen;
// the whole screen without one.
RECT X11Screen::WorkArea() const {
    const RECT screen{0, 0, m_size.cx, m_size.cy};
    const std::vector<long> areas = PropertyItems(m_display, m_root, m_workArea, XA_CARDINAL);
    const std::vector<long> current = PropertyItems(m_display, m_root, m_currentDesktop, XA_CARDINAL);
    const std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
    // This also covers a missing list, where 0 >= 0 holds, and a desktop number beyond the areas
    // listed.
    if (desktop >= areas.size() / 4) {
        return screen;
    }
    // On a 1920x1080 screen, desktop 1 starts at item 4; its 0, 30, 1920, 1050 becomes the
    // rectangle 0, 30, 1920, 1080.
    const long* area = &areas[desktop * 4];
    const RECT work{static_cast<LONG>(std::clamp(area[0], 0L, long{m_size.cx})),
                    static_cast<LONG>(std::clamp(area[1], 0L, long{m_size.cy})),
                    static_cast<LONG>(std::clamp(area[0] + area[2], 0L, long{m_size.cx})),
                    static_cast<LONG>(std::clamp(area[1] + area[3], 0L, long{m_size.cy}))};
    // An area wholly off the screen clamps to an empty rectangle, and the whole screen is used
    // instead.
    return work.right > work.left && work.bottom > work.top ? work : screen;
}

void X11Screen::ReadArea() {
    SetDisplayScreen(DisplayScreen{m_size, WorkArea()});
}

void X11Screen::ReadDpi() {
    if (const auto dpi = XftDpi(Text(m_display, m_root, m_resources))) {
        m_dpi->store(*dpi);
        return;
    }
    // Without a DPI in the resources it is worked out from the physical width: 1920 pixels over
    // 508 mm give 1920 * 25.4 / 508 = 96. A reported width of 0 takes the standard value, which
    // also avoids dividing by zero.
    const int millimetres = DisplayWidthMM(m_display, DefaultScreen(m_display));
    m_dpi->store(millimetres > 0 ? static_cast<int>(std::lround(m_size.cx * kMillimetresPerInch / millimetres))
                                 : kStandardDpi);
}

}  // namespace plat::detail

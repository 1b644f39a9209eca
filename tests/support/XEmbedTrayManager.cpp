/*
 * Runs a tray of one row of fixed slots on its own X connection. The constructor makes the window,
 * takes the tray selection and announces it, and only then stores the window id that IsRunning
 * reads; Poll moves each window that asks into the next slot. Closing the connection destroys the
 * window and so gives up the selection.
 */
#include "tests/support/XEmbedTrayManager.h"

#include <X11/Xlib.h>

#include "tests/support/XErrorTrap.h"

#include <string>

namespace test {
namespace {

constexpr long kDockRequest = 0;
constexpr int kSlots = 8;

}  // namespace

XEmbedTrayManager::XEmbedTrayManager(int x, int y) : m_display(XOpenDisplay(nullptr)), m_x(x), m_y(y) {
    if (!m_display) {
        return;
    }
    const Window root = DefaultRootWindow(m_display);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from placing or framing the tray, so that the icon centres computed
    // from x and y hold.
    attributes.override_redirect = True;
    attributes.background_pixel = 0x404040;
    attributes.event_mask = SubstructureNotifyMask;
    const Window window =
        XCreateWindow(m_display, root, x, y, kIconSize * kSlots, kIconSize, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(m_display, window);
    const Atom selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(m_display, selection, window, CurrentTime);
    // Taking the selection has no reply, so the owner is asked back; if it is another, m_window
    // stays 0 and nothing is announced.
    if (XGetSelectionOwner(m_display, selection) != window) {
        return;
    }
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(m_display, root, False, StructureNotifyMask, &manager);
    XSync(m_display, False);
    m_window = window;
}

XEmbedTrayManager::~XEmbedTrayManager() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void XEmbedTrayManager::Poll() {
    const Atom opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != ClientMessage || event.xclient.message_type != opcode ||
            event.xclient.data.l[1] != kDockRequest || m_icons.size() >= kSlots) {
            continue;
        }
        const auto icon = static_cast<Window>(event.xclient.data.l[2]);
        // An icon may be gone before its request to dock is read.
        XErrorTrap docking(m_display);
        // The slot follows from the count of docked icons: with two docked, the third goes to x =
        // 2 * 24 = 48.
        XReparentWindow(m_display, icon, m_window, static_cast<int>(m_icons.size()) * kIconSize, 0);
        XMapWindow(m_display, icon);
        // Failed waits for the server, so an icon that vanished takes no slot.
        if (!docking.Failed()) {
            m_icons.push_back(icon);
        }
    }
}

}  // namespace test

/*
 * Mirrors the program's notification icons as small X windows docked into the system tray manager.
 * A change of the icons calls the observer, which posts Sync to the connection's thread; Sync
 * compares the icon list with the docked windows and docks, draws or destroys to match. X events
 * come back through OnEvent, which repaints, turns clicks into mouse messages and drives the tip.
 * The docked icons and the hovered key are used on the connection's thread without a lock, while
 * the instance pointer the observer reads has a mutex of its own. Close has to undo Open before
 * the object goes.
 */
#include "platform/toolkit/tray/X11Tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Colour.h"
#include "platform/input/XConnection.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/toolkit/tray/TrayTip.h"
#include "platform/ui/SystemMetrics.h"

namespace plat {
namespace {

constexpr int kIconSize = 24;
constexpr long kDockRequest = 0;   // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1;  // the _XEMBED_INFO flag asking the embedder to map the window
constexpr long kXEmbedVersion = 0;

using Key = std::pair<HWND, UINT>;

// A window of None marks an entry that Sync has just made and not yet docked. The last press is
// kept for each icon, so presses on two icons do not make a double click.
struct DockedIcon {
    ::Window window = None;
    // The pixels last drawn, kept so that an Expose can repaint without asking for the icon list.
    IconPixels shown;
    Time lastPress = 0;
    unsigned lastButton = 0;
};

// The icon's pixels at the tray's size over the light face colour, as 0x00RRGGBB.
std::vector<std::uint32_t> Composed(const IconPixels& icon) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceChannels[] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    std::vector<std::uint32_t> pixels(kIconSize * kIconSize);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            std::uint32_t argb = 0;
            if (icon.width > 0 && icon.height > 0) {
                // Nearest-pixel scaling: for an icon 16 wide, column 23 reads source column 23 *
                // 16 / 24 = 15, the last one. An icon without pixels keeps argb 0, fully
                // transparent, and comes out as plain face colour.
                argb = icon.argb[std::size_t(y * icon.height / kIconSize) * std::size_t(icon.width) +
                                 std::size_t(x * icon.width / kIconSize)];
            }
            const std::uint32_t alpha = argb >> 24;
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t channel = (argb >> (16 - 8 * c)) & 0xFF;
                // Blends red, green and blue in turn, at shifts 16, 8 and 0. A channel of 255 at
                // alpha 128 over a face of 240 gives (255 * 128 + 240 * 127) / 255 = 247.
                out |= ((channel * alpha + faceChannels[c] * (255 - alpha)) / 255) << (16 - 8 * c);
            }
            pixels[std::size_t(y) * kIconSize + std::size_t(x)] = out;
        }
    }
    return pixels;
}

// Zero stands for a button without a message here, such as the middle one, and OnButton then
// delivers nothing. A release gives the same message whether or not its press was a double click.
UINT MouseMessage(unsigned button, bool down, bool twice) {
    if (button == Button1) {
        return down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    }
    if (button == Button3) {
        return down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    }
    return 0;
}

}  // namespace

// Everything but the observer, the construction and the destruction runs on the connection's thread.
class X11Tray::Impl {
public:
    explicit Impl(std::shared_ptr<detail::XConnection> connection) : m_connection(std::move(connection)) {}

    void Open() {
        m_connection->Run([this](Display* display) {
            m_display = display;
            const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
            m_selection = XInternAtom(display, selection.c_str(), False);
            m_opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
            m_manager = XInternAtom(display, "MANAGER", False);
            m_xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
            // A new tray manager says so to the root window's structure listeners.
            XWindowAttributes root{};
            XGetWindowAttributes(display, DefaultRootWindow(display), &root);
            // XSelectInput replaces this client's whole mask on the window, so the events already
            // selected over the shared connection are added back in.
            XSelectInput(display, DefaultRootWindow(display), root.your_event_mask | StructureNotifyMask);
            FindManager();
        });
        m_handler = m_connection->AddHandler([this](Display*, XEvent& event) { OnEvent(event); });
        {
            std::lock_guard lock(InstanceMutex());
            g_instance = this;
        }
        // The observer captures nothing and finds the tray through g_instance. It queues the work
        // while holding the lock, so Close cannot clear the pointer between the check and the
        // Post.
        detail::SetTrayObserver([] {
            std::lock_guard lock(InstanceMutex());
            if (Impl* tray = g_instance) {
                tray->m_connection->Post([tray](Display*) { tray->Sync(); });
            }
        });
        // Icons added before the observer was set are docked by this first pass.
        m_connection->Run([this](Display*) { Sync(); });
    }

    // The sources of work are cut off before the windows go: first the observer, then the instance
    // pointer, then the event handler.
    void Close() {
        detail::SetTrayObserver(nullptr);
        {
            // Once this is left no change of the icons queues work for this tray.
            std::lock_guard lock(InstanceMutex());
            g_instance = nullptr;
        }
        m_connection->RemoveHandler(m_handler);
        m_connection->Run([this](Display*) {
            for (auto& [key, icon] : m_icons) {
                XDestroyWindow(m_display, icon.window);
            }
            m_icons.clear();
        });
    }

private:
    void FindManager() {
        // None when no tray manager runs; Sync then docks nothing until a manager announces
        // itself. Structure events on the owner's window let OnEvent notice its end.
        m_trayWindow = XGetSelectionOwner(m_display, m_selection);
        if (m_trayWindow != None) {
            XSelectInput(m_display, m_trayWindow, StructureNotifyMask);
        }
    }

    // Docks new icons, redraws changed ones and takes away deleted ones.
    void Sync() {
        const std::vector<detail::TrayIcon> icons = detail::TrayIcons();
        // Deleted icons are taken away before the check for a manager, so their windows go even
        // while there is none.
        for (auto it = m_icons.begin(); it != m_icons.end();) {
            const bool kept = std::any_of(icons.begin(), icons.end(), [&](const detail::TrayIcon& icon) {
                return Key{icon.hwnd, icon.id} == it->first;
            });
            if (!kept) {
                // Undock reads the key and window held in the entry, so it must come before the
                // erase.
                Undock(it->first, it->second);
                it = m_icons.erase(it);
            } else {
                ++it;
            }
        }
        if (m_trayWindow == None) {
            return;
        }
        for (const auto& icon : icons) {
            // Indexing makes an empty entry for a new icon, which the None check below then docks.
            DockedIcon& docked = m_icons[{icon.hwnd, icon.id}];
            if (docked.window == None) {
                docked.window = Dock();
                docked.shown = {};
            }
            // A new entry's empty picture may equal that of an icon without pixels, so a width of
            // 0 forces the drawing too. Such an icon is drawn again on each pass.
            if (!(docked.shown == icon.icon) || docked.shown.width == 0) {
                docked.shown = icon.icon;
                Draw(docked);
            }
        }
        XFlush(m_display);
    }

    ::Window Dock() {
        XSetWindowAttributes attributes{};
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask | ExposureMask | EnterWindowMask | LeaveWindowMask;
        const ::Window window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, kIconSize, kIconSize, 0,
                                              CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
        // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
        const long info[] = {kXEmbedVersion, kXEmbedMapped};
        // Set before the dock request goes out, so the manager can read the flag that asks it to
        // map the window. Nothing here maps it.
        XChangeProperty(m_display, window, m_xembedInfo, m_xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = m_trayWindow;
        request.xclient.message_type = m_opcode;
        request.xclient.format = 32;
        request.xclient.data.l[0] = CurrentTime;
        request.xclient.data.l[1] = kDockRequest;
        request.xclient.data.l[2] = static_cast<long>(window);
        // With an empty event mask the X server sends the message to the client that created the
        // manager's window.
        XSendEvent(m_display, m_trayWindow, False, NoEventMask, &request);
        return window;
    }

    // An icon's window goes, and with it the tip it showed.
    void Undock(const Key& key, const DockedIcon& icon) {
        // Without this the tip would stay up, since the icon's entry is gone by the time a
        // LeaveNotify could be matched to it.
        if (m_hovered == key) {
            m_hovered.reset();
            m_tip.Leave();
        }
        XDestroyWindow(m_display, icon.window);
    }

    void Draw(const DockedIcon& icon) {
        std::vector<std::uint32_t> pixels = Composed(icon.shown);
        const int screen = DefaultScreen(m_display);
        XImage* image = XCreateImage(m_display, DefaultVisual(m_display, screen),
                                     static_cast<unsigned>(DefaultDepth(m_display, screen)), ZPixmap, 0,
                                     reinterpret_cast<char*>(pixels.data()), kIconSize, kIconSize, 32, 0);
        if (!image) {
            return;
        }
        const GC gc = XCreateGC(m_display, icon.window, 0, nullptr);
        XPutImage(m_display, icon.window, gc, image, 0, 0, 0, 0, kIconSize, kIconSize);
        XFreeGC(m_display, gc);
        // XDestroyImage would free the pixel buffer, which belongs to the vector, so it is
        // detached first.
        image->data = nullptr;
        XDestroyImage(image);
    }

    void OnEvent(XEvent& event) {
        // MANAGER messages also announce other selections; the second data field tells whether
        // this one is for our screen's tray.
        if (event.type == ClientMessage && event.xclient.message_type == m_manager &&
            static_cast<Atom>(event.xclient.data.l[1]) == m_selection) {
            OnNewManager();
            return;
        }
        if (event.type == DestroyNotify && event.xdestroywindow.window == m_trayWindow && m_trayWindow != None) {
            // The docked entries stay until a new manager appears and OnNewManager clears them.
            m_trayWindow = None;
            return;
        }
        for (auto& [key, icon] : m_icons) {
            if (event.xany.window != icon.window) {
                continue;
            }
            if (event.type == Expose) {
                // What Sync draws before the manager maps the window is lost, so this is also what
                // first makes the picture visible.
                Draw(icon);
            } else if (event.type == ButtonPress || event.type == ButtonRelease) {
                OnButton(key, icon, event.xbutton);
            } else if (event.type == EnterNotify) {
                m_hovered = key;
                // The tip is placed by where the pointer entered; motion inside the icon is not
                // selected and does not move it.
                m_tip.Hover(key.first, key.second, {event.xcrossing.x_root, event.xcrossing.y_root});
            } else if (event.type == LeaveNotify && m_hovered == key) {
                m_hovered.reset();
                m_tip.Leave();
            }
            return;
        }
    }

    // The icons went with the old tray: the program adds them again when "TaskbarCreated" asks.
    void OnNewManager() {
        for (auto& [key, icon] : m_icons) {
            Undock(key, icon);
        }
        m_icons.clear();
        // The order matters from here. The new owner must be known before programs add their icons
        // again, or Sync would dock nothing, and the old list must be forgotten before the
        // announcement, or icons just added again could be dropped.
        FindManager();
        detail::ForgetTrayIcons();
        detail::AnnounceTaskbarCreated();
    }

    void OnButton(const Key& key, DockedIcon& icon, const XButtonEvent& button) {
        const bool down = button.type == ButtonPress;
        bool twice = false;
        if (down) {
            m_tip.Leave();
            // Times are in milliseconds. With a double-click time of 500, presses at 10000 and
            // 10300 make a double click; the stored time is then 0, so a third press at 10500
            // counts as single. A press of another button in between also breaks the pair.
            twice = icon.lastButton == button.button && button.time - icon.lastPress <= GetDoubleClickTime();
            icon.lastPress = twice ? 0 : button.time;
            icon.lastButton = button.button;
        }
        if (const UINT message = MouseMessage(button.button, down, twice)) {
            detail::DeliverTrayMouse(key.first, key.second, message, {button.x_root, button.y_root});
        }
    }

    static std::mutex& InstanceMutex() {
        // Allocated and not freed, so the observer can still lock it while static objects are
        // being destroyed.
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static inline Impl* g_instance = nullptr;  // guarded by InstanceMutex()

    const std::shared_ptr<detail::XConnection> m_connection;
    Display* m_display = nullptr;
    Atom m_selection = None;
    Atom m_opcode = None;
    Atom m_manager = None;
    Atom m_xembedInfo = None;
    ::Window m_trayWindow = None;
    int m_handler = 0;
    std::map<Key, DockedIcon> m_icons;
    // The icon the pointer is on, if any. A press hides the tip but leaves this set until the
    // pointer leaves or the icon goes.
    std::optional<Key> m_hovered;
    // Constructed with this object, so its windows belong to the thread that calls Start, not to
    // the connection's thread.
    detail::TrayTip m_tip;
};

std::unique_ptr<X11Tray> X11Tray::Start() {
    auto connection = detail::XConnection::Acquire();
    if (!connection) {
        ReportDiagnostic("No X display: the tray icons are not shown");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(std::move(connection));
    impl->Open();
    return std::make_unique<X11Tray>(std::move(impl));
}

X11Tray::X11Tray(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

X11Tray::~X11Tray() {
    // The event handler and the queued work hold a plain pointer to the Impl, so they are shut off
    // before m_impl frees it.
    m_impl->Close();
}

}  // namespace plat

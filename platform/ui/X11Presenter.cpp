#include "platform/ui/X11Presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/XConnection.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DesktopChanges.h"
#include "platform/ui/ForeignChild.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PresentedFrames.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/X11DropTarget.h"
#include "platform/ui/X11ForeignChild.h"
#include "platform/ui/X11Keyboard.h"
#include "platform/ui/X11Screen.h"
#include "platform/ui/X11Window.h"

namespace plat {
namespace {

using detail::PresentedWindow;
using detail::X11ForeignChild;
using detail::X11Window;

constexpr unsigned long kRgbMasks[] = {0xFF0000, 0x00FF00, 0x0000FF};
constexpr unsigned kGrabEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

bool IsTrueColour(Visual* visual, int depth) {
    return (depth == 24 || depth == 32) && visual->red_mask == kRgbMasks[0] && visual->green_mask == kRgbMasks[1] &&
           visual->blue_mask == kRgbMasks[2];
}

Atom Intern(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A visual whose pixels carry alpha in their top byte, as a layered window's premultiplied pixels do; null where the
// screen has none.
Visual* AlphaVisual(Display* display) {
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &info) ||
        !IsTrueColour(info.visual, info.depth)) {
        return nullptr;
    }
    return info.visual;
}

// The selection a compositing manager of the screen holds while it runs.
Atom CompositorSelection(Display* display) {
    std::string name = "_NET_WM_CM_S";
    name += std::to_string(DefaultScreen(display));
    return Intern(display, name.c_str());
}

bool HasShapes(Display* display) {
    int events = 0;
    int errors = 0;
    return XShapeQueryExtension(display, &events, &errors);
}

// Whether the server can read the presenter's shared memory (MIT-SHM, and the same host and user).
bool CanShareMemory(detail::XConnection& connection, const detail::X11Setup& setup) {
    if (!XShmQueryExtension(setup.display)) {
        return false;
    }
    auto probe = detail::FrameBuffer::Make(1, 1);
    return probe && probe->SegmentId() >= 0 && connection.RunChecked([&](Display*) {
        detail::X11Image image(setup.display, setup.visual, setup.depth, probe, true);
    });
}

// The top-level windows the display is to show, topmost first: visible and of some size (a minimised one at the
// size it is restored to).
std::vector<PresentedWindow> WantedWindows() {
    std::vector<PresentedWindow> wanted;
    wanted.reserve(detail::TopLevelOrder().size());
    for (HWND hwnd : detail::TopLevelOrder()) {
        auto window = detail::FindWindow(hwnd);
        if (!window || !detail::IsShown(*window) || window->messageOnly) {
            continue;
        }
        const bool minimized = window->style & WS_MINIMIZE;
        // Minimising and restoring change the style and the rectangle in turn: a window at its icon's place is
        // shown at its normal one all the same.
        const bool iconPlace = window->rect.left == detail::kMinimizedPosition;
        const RECT& r = minimized || iconPlace ? window->normalRect : window->rect;
        if (r.right > r.left && r.bottom > r.top) {
            wanted.push_back({hwnd, r, window->style, window->exStyle, window->text, window->owner, minimized,
                              window->icons, window->trackSize, detail::SystemCursorOf(GetCursor()), window->shape});
        }
    }
    return wanted;
}

// Where a window with a foreign-child slot lies: its client area in its top-level window's coordinates.
struct SlotPlace {
    HWND hwnd = nullptr;
    HWND root = nullptr;  // null once the window is gone
    RECT rect;
    bool shown = false;
};

SlotPlace PlaceOfSlot(HWND hwnd) {
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        return {hwnd, nullptr, RECT{}, false};
    }
    const HWND root = detail::RootOf(hwnd);
    const RECT client = detail::ClientRectOnScreen(*window);
    const RECT origin = detail::WindowRectOnScreen(*detail::FindWindow(root));
    return {hwnd, root,
            RECT{client.left - origin.left, client.top - origin.top, client.right - origin.left,
                 client.bottom - origin.top},
            detail::IsShown(*window)};
}

UINT ButtonMessage(unsigned button, bool down) {
    switch (button) {
        case Button1:
            return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case Button2:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        case Button3:
            return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        default:
            return 0;
    }
}

// X reports a notch of the wheel as a press and release of a button: 4 up, 5 down, 6 left, 7 right.
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelRight = 7;

void OnButton(const XButtonEvent& button, POINT screen) {
    if (button.button >= kWheelUp && button.button <= kWheelRight) {
        if (button.type == ButtonPress) {
            const bool horizontal = button.button > kWheelUp + 1;
            const bool positive = button.button == kWheelUp || button.button == kWheelRight;
            InjectWheel(positive ? WHEEL_DELTA : -WHEEL_DELTA, screen, horizontal);
        }
        return;
    }
    if (const UINT message = ButtonMessage(button.button, button.type == ButtonPress)) {
        InjectMouse(message, screen);
    }
}

}  // namespace

// Everything but the notices runs in the connection's turns: on its thread, or in a notice's or caller's while that
// thread waits.
class X11Presenter::Impl final : public detail::PresenterLink {
public:
    Impl(std::shared_ptr<detail::XConnection> connection, const detail::X11Setup& setup)
        : m_connection(std::move(connection)), m_setup(setup) {}

    void Open() {
        m_connection->Run([this](Display* display) {
            m_keyboard = std::make_unique<detail::X11Keyboard>(display);
            m_screen = std::make_unique<detail::X11Screen>(display);
            m_drops = std::make_unique<detail::X11DropTarget>(m_connection, display,
                                                              [this](::Window id) { return WindowOf(id).first; });
        });
        m_handler = m_connection->AddHandler([this](Display*, XEvent& event) { OnEvent(event); },
                                             [this] {
                                                 m_lost = true;
                                                 SetPresenterAttached(false);
                                             });
        detail::SetPresenterLink(this);
        SetPresenterAttached(true);
        WindowsChanged();
    }

    void Close() {
        SetPresenterAttached(false);
        detail::SetPresenterLink(nullptr);
        m_connection->RemoveHandler(m_handler);
        m_connection->Run([this](Display*) {
            m_slots.clear();
            while (!m_windows.empty()) {
                Remove(m_windows.begin()->first);
            }
            m_drops.reset();
            m_keyboard.reset();
            m_screen.reset();
        });
    }

    void WindowsChanged() override { QueueSync(); }

    void SurfaceChanged(HWND root, const BitmapObject& surface, const RECT& changed) override {
        m_frames.Update(root, surface, changed);
        QueueSync();
    }

    unsigned long ForeignChild(HWND hwnd) override {
        unsigned long id = 0;
        m_connection->Run([&](Display*) {
            m_slots.try_emplace(hwnd);
            Sync();
            auto it = m_slots.find(hwnd);
            id = it != m_slots.end() && it->second ? it->second->Id() : 0;
        });
        return id;
    }

    unsigned long XWindowOf(HWND root) override {
        unsigned long id = 0;
        m_connection->Run([&](Display*) {
            auto it = m_windows.find(root);
            id = it != m_windows.end() ? it->second->Id() : 0;
        });
        return id;
    }

private:
    // Many notices in a row make one pass over the windows. A notice that finds the connection idle makes the pass
    // itself, which spares the hand-off to the connection's thread and back.
    void QueueSync() {
        if (!m_syncQueued.exchange(true)) {
            m_connection->RunOrPost([this](Display*) { Sync(); });
        }
    }

    void Sync() {
        m_syncQueued.store(false);
        if (m_lost) {
            return;
        }
        std::vector<PresentedWindow> wanted;
        std::vector<SlotPlace> slots;
        HWND active = nullptr;
        HWND capture = nullptr;
        // Looked at before the window system: a display's change made meanwhile holds this pass back rather than
        // being undone by what it read before the change. None is queued during the pass: only turns queue them.
        const bool hold = m_desktop.Pending();
        {
            std::lock_guard lock(detail::KernelMutex());
            wanted = WantedWindows();
            for (const auto& entry : m_slots) {
                slots.push_back(PlaceOfSlot(entry.first));
            }
            active = detail::Input().active;
            capture = detail::RootOf(detail::Input().capture);
        }
        RemoveUnwanted(wanted);
        // All X windows exist before any is described, so that an owned window shown in the same pass as its
        // owner names it before either is mapped.
        std::vector<X11Window*> made;
        for (const auto& window : wanted) {
            if (X11Window* fresh = Make(window)) {
                made.push_back(fresh);
            }
        }
        std::vector<::Window> stacking;
        stacking.reserve(wanted.size());
        for (const auto& window : wanted) {
            stacking.push_back(Place(window, hold));
        }
        for (X11Window* window : made) {
            window->Map();
        }
        Restack(stacking);
        PlaceSlots(slots);
        bool waiting = false;
        for (auto& [hwnd, window] : m_windows) {
            X11Window& shown = *window;
            m_frames.Use(hwnd, [&](const auto& frame, const auto& changed) { waiting |= shown.Show(frame, changed); });
        }
        if (waiting) {
            AwaitPuts();
        }
        if (!hold) {
            // Else the window system's active window is older than the display's changes on their way.
            m_active = active;
        }
        FollowFocus(active, hold);
        FollowCapture(capture);
    }

    // Parts wait for the server to have read a window's last put: the connection's thread asks for a round trip,
    // which tells that it has, and makes the pass that shows them.
    void AwaitPuts() {
        if (!std::exchange(m_putsAwaited, true)) {
            m_connection->Post([this](Display* display) {
                XSync(display, False);
                m_putsAwaited = false;
                Sync();
            });
        }
    }

    // The stacking only changes when the order does.
    void Restack(std::vector<::Window>& stacking) {
        if (stacking != m_stacking) {
            XRestackWindows(m_setup.display, stacking.data(), static_cast<int>(stacking.size()));
            m_stacking.swap(stacking);
        }
    }

    // A slot goes with its window, or while its top-level window is not presented; the window gets a new one, and
    // is told, once that is presented again.
    void PlaceSlots(const std::vector<SlotPlace>& places) {
        for (const SlotPlace& place : places) {
            auto entry = m_slots.find(place.hwnd);
            if (entry == m_slots.end()) {
                continue;
            }
            auto& slot = entry->second;
            auto top = m_windows.find(place.root);
            if (!place.root) {
                m_slots.erase(entry);
            } else if (top == m_windows.end()) {
                slot.reset();
            } else if (slot) {
                slot->Place(place.rect, place.shown);
            } else {
                slot = std::make_unique<X11ForeignChild>(m_setup, top->second->Id(), place.rect, place.shown);
                PostMessage(place.hwnd, ForeignChildSlotMessage(), 0, 0);
            }
        }
    }

    void RemoveUnwanted(const std::vector<PresentedWindow>& wanted) {
        std::vector<HWND> gone;
        for (const auto& entry : m_windows) {
            const HWND hwnd = entry.first;
            if (std::none_of(wanted.begin(), wanted.end(), [hwnd](const auto& w) { return w.hwnd == hwnd; })) {
                gone.push_back(hwnd);
            }
        }
        for (HWND hwnd : gone) {
            Remove(hwnd);
        }
    }

    // The X window of a window the display did not show yet, made unmapped; null for one it has.
    X11Window* Make(const PresentedWindow& wanted) {
        if (m_windows.count(wanted.hwnd)) {
            return nullptr;
        }
        auto window = std::make_unique<X11Window>(m_setup, wanted);
        window->SetContext(m_keyboard->OpenContext(window->Id()));
        m_drops->Accept(window->Id());
        // A layered window's pixels are read on this thread for its shape: it is shown from a copy.
        m_frames.Share(wanted.hwnd, m_setup.sharedMemory && !(wanted.exStyle & WS_EX_LAYERED));
        return m_windows.emplace(wanted.hwnd, std::move(window)).first->second.get();
    }

    ::Window Place(const PresentedWindow& wanted, bool hold) {
        X11Window& window = *m_windows.at(wanted.hwnd);
        auto owner = m_windows.find(wanted.owner);
        window.Update(wanted, owner != m_windows.end() ? owner->second->Id() : None, hold);
        return window.Id();
    }

    void Remove(HWND hwnd) {
        auto it = m_windows.find(hwnd);
        if (m_focused == hwnd) {
            m_focused = nullptr;
        }
        if (m_grabbed == hwnd) {
            XUngrabPointer(m_setup.display, CurrentTime);
            m_grabbed = nullptr;
        }
        // The slots' embedded windows leave before the X window that holds them goes.
        for (auto& slot : m_slots) {
            if (slot.second && slot.second->Parent() == it->second->Id()) {
                slot.second.reset();
            }
        }
        m_keyboard->CloseContext(it->second->Context());
        m_windows.erase(it);
        m_frames.Forget(hwnd);
    }

    // The display's keyboard focus follows the active window once its X window can take it (unless held while a
    // change of the display's is on its way).
    void FollowFocus(HWND active, bool hold) {
        auto it = m_windows.find(active);
        if (hold || active == m_focused || it == m_windows.end() || !it->second->Viewable()) {
            return;
        }
        m_focusRequest = NextRequest(m_setup.display);
        XSetInputFocus(m_setup.display, it->second->Id(), RevertToParent, CurrentTime);
        m_focused = active;
    }

    // The capture holds the pointer: its moves and releases come to the window wherever the pointer goes.
    void FollowCapture(HWND capture) {
        if (capture == m_grabbed) {
            return;
        }
        if (m_grabbed) {
            XUngrabPointer(m_setup.display, CurrentTime);
            m_grabbed = nullptr;
        }
        auto it = m_windows.find(capture);
        if (it != m_windows.end() && it->second->Viewable() &&
            XGrabPointer(m_setup.display, it->second->Id(), False, kGrabEvents, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime) == GrabSuccess) {
            m_grabbed = capture;
        }
    }

    std::pair<HWND, X11Window*> WindowOf(::Window id) {
        for (auto& [hwnd, window] : m_windows) {
            if (window->Id() == id) {
                return {hwnd, window.get()};
            }
        }
        return {nullptr, nullptr};
    }

    void OnEvent(XEvent& event) {
        if (m_screen->OnEvent(event) || m_drops->OnEvent(event)) {
            return;
        }
        for (auto& slot : m_slots) {
            if (slot.second && slot.second->OnEvent(event)) {
                return;
            }
        }
        if (event.type == MappingNotify) {
            // The keys' keysyms changed (another layout, a remapped key): look them up anew.
            XRefreshKeyboardMapping(&event.xmapping);
            return;
        }
        auto [hwnd, window] = WindowOf(event.xany.window);
        if (!window || XFilterEvent(&event, None)) {
            return;
        }
        if (!OnShowing(hwnd, *window, event) && !OnInput(*window, event)) {
            OnWindowManager(hwnd, *window, event);
        }
    }

    bool OnShowing(HWND hwnd, X11Window& window, const XEvent& event) {
        switch (event.type) {
            case Expose:
                window.MarkExposed({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                    event.xexpose.y + event.xexpose.height});
                QueueSync();
                return true;
            case MapNotify:
                window.SetViewable(true);
                QueueSync();
                return true;
            case UnmapNotify:
                window.SetViewable(false);
                return true;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == m_setup.deleteWindow) {
                    PostMessage(hwnd, WM_CLOSE, 0, 0);
                }
                return true;
            default:
                return false;
        }
    }

    // Positions come relative to the X window, which is where the window system has the window, or is about to.
    bool OnInput(X11Window& window, XEvent& event) {
        const RECT& rect = window.State().rect;
        switch (event.type) {
            case ButtonPress:
            case ButtonRelease:
                OnButton(event.xbutton, {rect.left + event.xbutton.x, rect.top + event.xbutton.y});
                return true;
            case MotionNotify:
                InjectMouse(WM_MOUSEMOVE, {rect.left + event.xmotion.x, rect.top + event.xmotion.y});
                return true;
            case LeaveNotify:
                // Into a child window the pointer stays within; a grab's crossings are no moves of the pointer.
                if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior) {
                    InjectMouseLeave({rect.left + event.xcrossing.x, rect.top + event.xcrossing.y});
                }
                return true;
            case KeyPress:
            case KeyRelease:
                m_keyboard->OnKey(event.xkey, window.Context());
                return true;
            default:
                return false;
        }
    }

    void OnWindowManager(HWND hwnd, X11Window& window, const XEvent& event) {
        switch (event.type) {
            case ReparentNotify:
                window.SetParent(event.xreparent.parent);
                break;
            case ConfigureNotify:
                OnConfigure(hwnd, window, event.xconfigure);
                break;
            case FocusIn:
                // Into the window that has the focus already: the answer to the presenter's own request.
                if (MovesFocus(event.xfocus) && !Superseded(event.xfocus) && hwnd != m_focused) {
                    m_focused = hwnd;
                    m_desktop.Activated(hwnd, std::exchange(m_active, hwnd));
                }
                break;
            case FocusOut:
                if (MovesFocus(event.xfocus) && !Superseded(event.xfocus) && !FocusIsOurs()) {
                    m_focused = nullptr;
                    m_active = m_active == hwnd ? nullptr : m_active;
                    m_desktop.Deactivated(hwnd);
                }
                break;
            case PropertyNotify:
                if (event.xproperty.atom == m_setup.wmState || event.xproperty.atom == m_setup.state) {
                    OnShownState(hwnd, window, event.xproperty.atom == m_setup.wmState);
                }
                break;
            default:
                break;
        }
    }

    // A minimise or restore of the window system's that waited for the manager's answer goes in the next pass.
    void OnShownState(HWND hwnd, X11Window& window, bool answer) {
        if (const auto iconic = window.TakeDisplayIconic(answer)) {
            m_desktop.Minimised(hwnd, !*iconic, *iconic);
        }
        if (answer) {
            QueueSync();
        }
    }

    // A window manager's move or size (the presenter's own are answered too, and known by their rectangles). The
    // server reports the place within the parent, which a reparenting manager's frame is; the manager's own
    // notice (send_event) gives it on the screen.
    void OnConfigure(HWND hwnd, X11Window& window, const XConfigureEvent& configure) {
        if (window.Wanted().minimized) {
            return;
        }
        int x = configure.x;
        int y = configure.y;
        const ::Window root = DefaultRootWindow(m_setup.display);
        if (!configure.send_event && window.Parent() != root) {
            ::Window child = None;
            XTranslateCoordinates(m_setup.display, window.Parent(), root, configure.x, configure.y, &x, &y, &child);
        }
        const RECT rect{x, y, x + configure.width, y + configure.height};
        if (const auto from = window.TakeDisplayRect(rect)) {
            m_desktop.Moved(hwnd, *from, rect);
        }
    }

    // Whether the focus moved to or from the window itself, by a client or a window manager rather than by a grab
    // of the keyboard (a hot key's) or the pointer's place.
    static bool MovesFocus(const XFocusChangeEvent& focus) {
        return (focus.mode == NotifyNormal || focus.mode == NotifyWhileGrabbed) &&
               (focus.detail == NotifyAncestor || focus.detail == NotifyNonlinear);
    }

    // Whether the display made the change before it handled the presenter's latest focus request, which has put the
    // focus where the window system has since wanted it: carried over, the change would undo the window system's.
    bool Superseded(const XFocusChangeEvent& focus) const { return focus.serial < m_focusRequest; }

    // Whether the display's focus is on one of the presented windows (leaving one for another).
    bool FocusIsOurs() {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(m_setup.display, &focus, &revert);
        return WindowOf(focus).second != nullptr;
    }

    const std::shared_ptr<detail::XConnection> m_connection;
    const detail::X11Setup m_setup;
    detail::PresentedFrames m_frames;
    detail::DesktopChanges m_desktop;
    std::atomic<bool> m_syncQueued{false};
    bool m_lost = false;         // the display is gone: the windows stay as they are, headless
    bool m_putsAwaited = false;  // a round trip for the server's reading of the last puts is on its way
    int m_handler = 0;
    std::unique_ptr<detail::X11Keyboard> m_keyboard;
    std::unique_ptr<detail::X11Screen> m_screen;
    std::unique_ptr<detail::X11DropTarget> m_drops;
    std::map<HWND, std::unique_ptr<X11Window>> m_windows;
    std::map<HWND, std::unique_ptr<X11ForeignChild>> m_slots;  // by the window that has the slot; null until made
    std::vector<::Window> m_stacking;                          // as last restacked, topmost first
    HWND m_active = nullptr;                                   // as the window system had it at the last pass
    HWND m_focused = nullptr;                                  // the window with the display's focus
    unsigned long m_focusRequest = 0;                          // the serial of the latest focus request
    HWND m_grabbed = nullptr;
};

std::unique_ptr<X11Presenter> X11Presenter::Start() {
    auto connection = detail::XConnection::Acquire();
    if (!connection) {
        ReportDiagnostic("No X display: the windows stay headless");
        return nullptr;
    }
    detail::X11Setup setup;
    connection->Run([&](Display* display) {
        setup.display = display;
        setup.visual = DefaultVisual(display, DefaultScreen(display));
        setup.depth = DefaultDepth(display, DefaultScreen(display));
        setup.alphaVisual = AlphaVisual(display);
        setup.compositor = CompositorSelection(display);
        setup.shapes = HasShapes(display);
        setup.protocols = Intern(display, "WM_PROTOCOLS");
        setup.deleteWindow = Intern(display, "WM_DELETE_WINDOW");
        setup.name = Intern(display, "_NET_WM_NAME");
        setup.utf8 = Intern(display, "UTF8_STRING");
        setup.state = Intern(display, "_NET_WM_STATE");
        setup.above = Intern(display, "_NET_WM_STATE_ABOVE");
        setup.hidden = Intern(display, "_NET_WM_STATE_HIDDEN");
        setup.icon = Intern(display, "_NET_WM_ICON");
        setup.wmState = Intern(display, "WM_STATE");
        setup.windowType = Intern(display, "_NET_WM_WINDOW_TYPE");
        setup.utility = Intern(display, "_NET_WM_WINDOW_TYPE_UTILITY");
    });
    if (!IsTrueColour(setup.visual, setup.depth)) {
        ReportDiagnostic("The X display is not 24-bit true colour: the windows stay headless");
        return nullptr;
    }
    connection->Run([&](Display*) { setup.sharedMemory = CanShareMemory(*connection, setup); });
    auto impl = std::make_unique<Impl>(std::move(connection), setup);
    impl->Open();
    return std::make_unique<X11Presenter>(std::move(impl));
}

X11Presenter::X11Presenter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

X11Presenter::~X11Presenter() {
    m_impl->Close();
}

}  // namespace plat

#include "platform/ui/X11Window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <utility>

#include "platform/ui/WindowStyles.h"

namespace plat::detail {
namespace {

constexpr long kEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                         KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

bool BypassesManager(const PresentedWindow& window) {
    return (window.style & WS_POPUP) && (window.style & WS_CAPTION) != WS_CAPTION;
}

unsigned Extent(LONG from, LONG to) {
    return static_cast<unsigned>(std::max(to - from, LONG{1}));
}

bool Layered(const PresentedWindow& window) {
    return window.exStyle & WS_EX_LAYERED;
}

// Without a compositing manager the server shows a window's alpha as nothing more than a darker colour.
Visual* VisualOf(const X11Setup& setup, const PresentedWindow& window) {
    if (!Layered(window) || !setup.alphaVisual) {
        return setup.visual;
    }
    return XGetSelectionOwner(setup.display, setup.compositor) != None ? setup.alphaVisual : setup.visual;
}

::Window Create(const X11Setup& setup, const PresentedWindow& window, Visual* visual, int depth) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(setup.display, DefaultRootWindow(setup.display), visual, AllocNone);
    attributes.event_mask = kEvents;
    attributes.override_redirect = BypassesManager(window) ? True : False;
    const RECT& r = window.rect;
    return XCreateWindow(setup.display, DefaultRootWindow(setup.display), r.left, r.top, Extent(r.left, r.right),
                         Extent(r.top, r.bottom), 0, depth, InputOutput, visual,
                         CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attributes);
}

}  // namespace

X11Window::X11Window(const X11Setup& setup, const PresentedWindow& window)
    : m_setup(setup),
      m_visual(VisualOf(setup, window)),
      m_depth(m_visual == setup.visual ? setup.depth : 32),
      m_id(Create(setup, window, m_visual, m_depth)),
      m_gc(XCreateGC(setup.display, m_id, 0, nullptr)),
      m_state(window),
      m_wanted(window),
      m_parent(DefaultRootWindow(setup.display)) {
    DescribeWindow(setup, m_id, window.exStyle);
    SetTitle(setup, m_id, window.title);
    m_limits = LimitsOf(window, window.rect);
    SetSizeHints(setup, m_id, m_limits);
    SetIcons(setup, m_id, window.icons);
    ShowCursorShape(setup, m_id, window.cursor);
    if (window.minimized) {
        StartIconic(setup, m_id);
    }
    if (setup.shapes) {
        m_shapes.emplace(setup.display, m_id, Layered(window), m_visual == setup.visual);
        m_shapes->SetRegion(window.shape);
    }
}

X11Window::~X11Window() {
    m_image.reset();
    XFreeGC(m_setup.display, m_gc);
    XDestroyWindow(m_setup.display, m_id);
}

// What the user may size the window to: a sizable one within the tracking sizes it last gave, another only at its
// own size. The window manager does not size a popup that bypasses it.
SizeLimits X11Window::LimitsOf(const PresentedWindow& window, const RECT& rect) const {
    if (BypassesManager(window)) {
        return {};
    }
    if (!(window.style & WS_THICKFRAME)) {
        const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
        return {size, size};
    }
    if (!window.trackSize) {
        return {};
    }
    return {SIZE{window.trackSize->min.x, window.trackSize->min.y},
            SIZE{window.trackSize->max.x, window.trackSize->max.y}};
}

void X11Window::Update(const PresentedWindow& window, ::Window owner, bool hold) {
    // While the display's changes are on their way, the window system's place and state are older than they are.
    const RECT wantedRect = m_wanted.rect;
    const bool wantedMinimized = m_wanted.minimized;
    m_wanted = window;
    if (hold) {
        m_wanted.rect = wantedRect;
        m_wanted.minimized = wantedMinimized;
    }
    if (window.title != m_state.title) {
        SetTitle(m_setup, m_id, window.title);
    }
    if (owner != m_owner) {
        m_owner = owner;
        XSetTransientForHint(m_setup.display, m_id, owner);
    }
    if (window.icons != m_state.icons) {
        SetIcons(m_setup, m_id, window.icons);
    }
    if (window.cursor != m_state.cursor) {
        ShowCursorShape(m_setup, m_id, window.cursor);
    }
    if (m_shapes) {
        m_shapes->SetRegion(window.shape);
    }
    const bool above = window.exStyle & WS_EX_TOPMOST;
    if (m_mapped && above != ((m_state.exStyle & WS_EX_TOPMOST) != 0) && !BypassesManager(window)) {
        AskAbove(m_setup, m_id, above);
    }
    // The limits go first, so that the manager lets a window of fixed size take its new one.
    const RECT shown = hold ? m_state.rect : window.rect;
    if (const SizeLimits limits = LimitsOf(window, shown); limits != m_limits) {
        m_limits = limits;
        SetSizeHints(m_setup, m_id, m_limits);
    }
    Place(shown);
    const bool wasMinimized = m_state.minimized;
    m_state = window;
    m_state.rect = shown;
    m_state.minimized = wasMinimized;
    if (!hold && window.minimized != wasMinimized) {
        FollowMinimized(window.minimized);
    }
}

void X11Window::Place(const RECT& rect) {
    if (rect != m_state.rect) {
        XMoveResizeWindow(m_setup.display, m_id, rect.left, rect.top, Extent(rect.left, rect.right),
                          Extent(rect.top, rect.bottom));
        m_requested.push_back(rect);
    }
}

// A window the manager iconified already stays so; one it shows iconified is restored by mapping it again. One ask
// at a time: the state the manager shows as it answers tells whether the user changed it meanwhile, and the next
// change waits for that answer (a pass after it makes the change).
void X11Window::FollowMinimized(bool minimized) {
    if (m_askedIconic) {
        return;
    }
    m_state.minimized = minimized;
    if (!m_mapped) {
        return;
    }
    if (minimized && !m_shownIconic) {
        XIconifyWindow(m_setup.display, m_id, DefaultScreen(m_setup.display));
        m_askedIconic = true;
    } else if (!minimized && m_shownIconic) {
        XMapWindow(m_setup.display, m_id);
        m_askedIconic = false;
    }
}

// Mapping asks the manager to take the window in the state its hints start it in.
void X11Window::Map() {
    XMapWindow(m_setup.display, m_id);
    m_mapped = true;
    m_askedIconic = m_state.minimized;
}

std::optional<RECT> X11Window::TakeDisplayRect(const RECT& rect) {
    auto asked = std::find(m_requested.begin(), m_requested.end(), rect);
    if (asked != m_requested.end()) {
        m_requested.erase(m_requested.begin(), asked + 1);
        return std::nullopt;
    }
    // A window manager decided otherwise than asked: what is still asked it has answered too.
    m_requested.clear();
    if (rect == m_state.rect) {
        return std::nullopt;
    }
    m_state.rect = rect;
    return std::exchange(m_wanted.rect, rect);
}

std::optional<bool> X11Window::TakeDisplayIconic(bool answer) {
    const bool iconic = ShownIconic(m_setup, m_id);
    const bool changed = std::exchange(m_shownIconic, iconic) != iconic;
    if (m_askedIconic && answer) {
        // The state is read after the notice came: the manager's answer and the user's change of it since may both
        // be in it.
        if (*std::exchange(m_askedIconic, std::nullopt) == iconic) {
            return std::nullopt;
        }
    } else if (m_askedIconic || !changed) {
        return std::nullopt;
    }
    m_wanted.minimized = iconic;
    return iconic;
}

void X11Window::MarkExposed(const RECT& part) {
    m_pending = m_pending ? RECT{std::min(m_pending->left, part.left), std::min(m_pending->top, part.top),
                                 std::max(m_pending->right, part.right), std::max(m_pending->bottom, part.bottom)}
                          : part;
}

bool X11Window::Show(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed) {
    if (!frame) {
        return false;
    }
    const bool fresh = !m_image || m_image->Frame() != frame;
    if (fresh) {
        m_image = std::make_unique<X11Image>(m_setup.display, m_visual, m_depth, frame, m_setup.sharedMemory);
        MarkExposed({0, 0, frame->Width(), frame->Height()});
    } else if (changed) {
        MarkExposed(*changed);
    }
    if (m_shapes && (fresh || changed)) {
        m_shapes->SetPixels(*frame);
    }
    if (!m_pending || m_image->Busy()) {
        return m_pending.has_value();
    }
    const RECT part = *std::exchange(m_pending, std::nullopt);
    m_image->Put(m_id, m_gc,
                 {std::max(part.left, LONG{0}), std::max(part.top, LONG{0}), std::min(part.right, frame->Width()),
                  std::min(part.bottom, frame->Height())});
    return false;
}

}  // namespace plat::detail

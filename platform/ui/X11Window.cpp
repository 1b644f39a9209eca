#include "platform/ui/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/ui/WindowStyles.h"

namespace plat::detail {
namespace {

constexpr long kEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                         KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;

bool BypassesManager(const PresentedWindow& window) {
    return (window.style & WS_POPUP) && (window.style & WS_CAPTION) != WS_CAPTION;
}

unsigned Extent(LONG from, LONG to) {
    return static_cast<unsigned>(std::max(to - from, LONG{1}));
}

::Window Create(const X11Setup& setup, const PresentedWindow& window) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = XCreateColormap(setup.display, DefaultRootWindow(setup.display), setup.visual, AllocNone);
    attributes.event_mask = kEvents;
    attributes.override_redirect = BypassesManager(window) ? True : False;
    const RECT& r = window.rect;
    return XCreateWindow(setup.display, DefaultRootWindow(setup.display), r.left, r.top, Extent(r.left, r.right),
                         Extent(r.top, r.bottom), 0, setup.depth, InputOutput, setup.visual,
                         CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attributes);
}

void SetAtoms(const X11Setup& setup, ::Window id, Atom property, const std::vector<Atom>& atoms) {
    XChangeProperty(setup.display, id, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// What a window manager reads once, before the window is first mapped.
void Describe(const X11Setup& setup, ::Window id, const PresentedWindow& window) {
    Atom protocols[] = {setup.deleteWindow};
    XSetWMProtocols(setup.display, id, protocols, 1);
    XClassHint hint{const_cast<char*>("talvik"), const_cast<char*>("talvik")};
    XSetClassHint(setup.display, id, &hint);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    XSetWMNormalHints(setup.display, id, &size);
    if (window.exStyle & WS_EX_TOPMOST) {
        SetAtoms(setup, id, setup.state, {setup.above});
    }
    if (window.exStyle & WS_EX_TOOLWINDOW) {
        SetAtoms(setup, id, setup.windowType, {setup.utility});
    }
}

}  // namespace

X11Window::X11Window(const X11Setup& setup, const PresentedWindow& window)
    : m_setup(setup), m_id(Create(setup, window)), m_gc(XCreateGC(setup.display, m_id, 0, nullptr)), m_state(window) {
    Describe(setup, m_id, window);
    SetTitle(window.title);
}

X11Window::~X11Window() {
    m_image.reset();
    XFreeGC(m_setup.display, m_gc);
    XDestroyWindow(m_setup.display, m_id);
}

void X11Window::Update(const PresentedWindow& window, ::Window owner) {
    const RECT& was = m_state.rect;
    const RECT& r = window.rect;
    if (r.left != was.left || r.top != was.top || r.right != was.right || r.bottom != was.bottom) {
        XMoveResizeWindow(m_setup.display, m_id, r.left, r.top, Extent(r.left, r.right), Extent(r.top, r.bottom));
    }
    if (window.title != m_state.title) {
        SetTitle(window.title);
    }
    if (owner != m_owner) {
        m_owner = owner;
        XSetTransientForHint(m_setup.display, m_id, owner);
    }
    m_state = window;
}

void X11Window::Map() {
    XMapWindow(m_setup.display, m_id);
}

void X11Window::SetTitle(const std::wstring& title) {
    const std::string text = WideToUtf8(title);
    XChangeProperty(m_setup.display, m_id, m_setup.name, m_setup.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XStoreName(m_setup.display, m_id, text.c_str());
}

void X11Window::MarkExposed(const RECT& part) {
    m_pending = m_pending ? RECT{std::min(m_pending->left, part.left), std::min(m_pending->top, part.top),
                                 std::max(m_pending->right, part.right), std::max(m_pending->bottom, part.bottom)}
                          : part;
}

void X11Window::Show(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed) {
    if (!frame) {
        return;
    }
    if (!m_image || m_image->Frame() != frame) {
        m_image =
            std::make_unique<X11Image>(m_setup.display, m_setup.visual, m_setup.depth, frame, m_setup.sharedMemory);
        MarkExposed({0, 0, frame->Width(), frame->Height()});
    } else if (changed) {
        MarkExposed(*changed);
    }
    if (!m_pending || m_image->Busy()) {
        return;
    }
    const RECT part = *std::exchange(m_pending, std::nullopt);
    m_image->Put(m_id, m_gc,
                 {std::max(part.left, LONG{0}), std::max(part.top, LONG{0}), std::min(part.right, frame->Width()),
                  std::min(part.bottom, frame->Height())});
}

bool X11Window::PutCompleted(ShmSeg segment) {
    if (m_image) {
        m_image->Completed(segment);
    }
    return m_pending.has_value();
}

}  // namespace plat::detail

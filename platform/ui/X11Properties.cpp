/*
 * Translates between a window's attributes and the X properties and messages through which a
 * window manager learns of them. The setters replace a whole property on each call, so a call must
 * carry the complete value rather than a change. Initial state is written straight into properties
 * before mapping, while a later change of the topmost state goes as a request through
 * SendClientMessage. Reading back runs through ReadProperty, which checks type and format, and
 * PropertyItems, which copies 32-bit items out of Xlib's memory.
 */
#include "platform/ui/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/WindowIcon.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Window.h"

namespace plat::detail {
namespace {

constexpr long kStateRemove = 0;  // _NET_WM_STATE actions
constexpr long kStateAdd = 1;
// The source indication in a _NET_WM_STATE request: it comes from an ordinary application, not a
// pager.
constexpr long kNormalApplication = 1;

// Atom is an unsigned long, which is the element Xlib expects for format 32, so the vector's
// storage can be passed as it is.
void SetAtoms(const X11Setup& setup, ::Window id, Atom property, const std::vector<Atom>& atoms) {
    XChangeProperty(setup.display, id, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

void ShowCursorShape(const X11Setup& setup, ::Window id, int systemCursor) {
    // Any shape not named here falls back to the arrow. For 0 the glyph is computed too but goes
    // unused, as the function returns first.
    const unsigned glyph = systemCursor == IDC_WAIT   ? XC_watch
                           : systemCursor == IDC_NO   ? XC_circle
                           : systemCursor == IDC_HAND ? XC_hand2
                                                      : XC_left_ptr;
    if (systemCursor == 0) {
        XUndefineCursor(setup.display, id);
        return;
    }
    // The window keeps the cursor it was given; ours can go at once.
    const ::Cursor cursor = XCreateFontCursor(setup.display, glyph);
    XDefineCursor(setup.display, id, cursor);
    XFreeCursor(setup.display, cursor);
}

void DescribeWindow(const X11Setup& setup, ::Window id, DWORD exStyle) {
    // Without WM_DELETE_WINDOW among its protocols, closing the window could make the manager cut
    // the client's whole X connection instead of sending a message.
    Atom protocols[] = {setup.deleteWindow};
    XSetWMProtocols(setup.display, id, protocols, 1);
    XClassHint hint{const_cast<char*>("talvik"), const_cast<char*>("talvik")};
    XSetClassHint(setup.display, id, &hint);
    // Writing the state directly works only before mapping; afterwards the manager owns this
    // property and AskAbove has to be used.
    if (exStyle & WS_EX_TOPMOST) {
        SetAtoms(setup, id, setup.state, {setup.above});
    }
    if (exStyle & WS_EX_TOOLWINDOW) {
        SetAtoms(setup, id, setup.windowType, {setup.utility});
    }
}

void SetTitle(const X11Setup& setup, ::Window id, const std::wstring& title) {
    const std::string text = WideToUtf8(title);
    // Format 8 makes the length a count of bytes, so it is the size of the UTF-8 text and not the
    // number of characters.
    XChangeProperty(setup.display, id, setup.name, setup.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XStoreName(setup.display, id, text.c_str());
}

void SetIcons(const X11Setup& setup, ::Window id, const std::array<LPARAM, 2>& icons) {
    // Each image: its width and height, then its pixels, as CARDINALs (longs in Xlib's hands).
    std::vector<long> images;
    for (LPARAM icon : icons) {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
        if (ReadIcon(icon, &width, &height, &argb) && width > 0 && height > 0) {
            images.push_back(width);
            images.push_back(height);
            // Each 32-bit pixel is widened to a long of its own, since Xlib reads format 32 data
            // as longs even where these have 64 bits. A 16x16 and a 32x32 icon give 2 + 256 + 2 +
            // 1024 = 1284 items.
            images.insert(images.end(), argb.begin(), argb.end());
        }
    }
    if (images.empty()) {
        XDeleteProperty(setup.display, id, setup.icon);
        return;
    }
    XChangeProperty(setup.display, id, setup.icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(images.data()), static_cast<int>(images.size()));
}

// A limit counts only if its flag is set, so an absent one leaves its fields zero and ignored. As
// the hints are replaced whole, a limit given earlier disappears when a later call omits it.
void SetSizeHints(const X11Setup& setup, ::Window id, const SizeLimits& limits) {
    XSizeHints size{};
    size.flags = USPosition | USSize;
    if (limits.min) {
        size.flags |= PMinSize;
        size.min_width = limits.min->cx;
        size.min_height = limits.min->cy;
    }
    if (limits.max) {
        size.flags |= PMaxSize;
        size.max_width = limits.max->cx;
        size.max_height = limits.max->cy;
    }
    XSetWMNormalHints(setup.display, id, &size);
}

void StartIconic(const X11Setup& setup, ::Window id) {
    XWMHints hints{};
    hints.flags = StateHint;
    hints.initial_state = IconicState;
    XSetWMHints(setup.display, id, &hints);
}

// The message goes to the root window, not to the window itself, with the substructure masks
// because that is where the window manager listens. The items are the action, the state atom, no
// second atom, the source and an unused zero.
void AskAbove(const X11Setup& setup, ::Window id, bool above) {
    SendClientMessage(setup.display, DefaultRootWindow(setup.display), id, setup.state,
                      {above ? kStateAdd : kStateRemove, static_cast<long>(setup.above), 0, kNormalApplication, 0},
                      SubstructureRedirectMask | SubstructureNotifyMask);
}

void SendClientMessage(Display* display, ::Window target, ::Window about, Atom type, const std::array<long, 5>& items,
                       long mask) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    // The window the message is about may differ from the one it is delivered to: AskAbove
    // delivers to the root about `id`.
    message.xclient.window = about;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    std::copy(items.begin(), items.end(), message.xclient.data.l);
    XSendEvent(display, target, False, mask, &message);
}

// Either sign is enough. A missing or empty property reads as an empty list and counts as not
// iconic.
bool ShownIconic(const X11Setup& setup, ::Window id) {
    const std::vector<long> state = PropertyItems(setup.display, id, setup.wmState, setup.wmState);
    const std::vector<long> states = PropertyItems(setup.display, id, setup.state, XA_ATOM);
    return (!state.empty() && state[0] == IconicState) ||
           std::find(states.begin(), states.end(), static_cast<long>(setup.hidden)) != states.end();
}

// Callers must test the returned pointer rather than the count, which can be nonzero when only the
// format differs. A value longer than the limit is cut, and the count then covers just the part
// read.
PropertyValue ReadProperty(Display* display, ::Window id, Atom property, Atom type, int format, unsigned long* count) {
    constexpr long kLongest = 1 << 18;  // in 32-bit units: a megabyte is plenty for what is read here
    Atom actual = None;
    int actualFormat = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    *count = 0;
    const bool read = XGetWindowProperty(display, id, property, 0, kLongest, False, type, &actual, &actualFormat, count,
                                         &after, &value) == Success;
    // Taking ownership before the checks frees the buffer also when the type or format turns out
    // wrong.
    PropertyValue owned(value);
    return read && actual == type && actualFormat == format ? std::move(owned) : nullptr;
}

std::vector<long> PropertyItems(Display* display, ::Window id, Atom property, Atom type) {
    unsigned long count = 0;
    const PropertyValue value = ReadProperty(display, id, property, type, 32, &count);
    const auto* items = reinterpret_cast<const long*>(value.get());
    return value ? std::vector<long>(items, items + count) : std::vector<long>();
}

}  // namespace plat::detail

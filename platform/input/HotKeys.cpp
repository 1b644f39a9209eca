/*
 * Turns system-wide key combinations into WM_HOTKEY messages by way of passive X key grabs.
 * Registering resolves the virtual key to a keycode, looks for a conflict in the process's own
 * list, makes the grabs and only then records the entry. Key events reach a handler on the
 * connection, which matches them against that list and posts to the window. The connection is
 * acquired for the first registration and let go once the list is empty, so an absent connection
 * means that nothing is registered.
 */
#include "platform/input/HotKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/input/XConnection.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {

using detail::XConnection;

// The keycode and masks are resolved once and kept, so that Ungrab names the same combinations
// that Grab did, even if the keyboard map has changed since.
struct Registration {
    HWND hwnd;
    int id;
    UINT modifiers;
    UINT virtualKey;
    unsigned keycode;
    unsigned mask;         // the X modifiers of the combination
    unsigned numLockMask;  // the X modifier that NumLock set when the grabs were made
    bool down = false;     // pressed and not yet released, so that the keyboard's auto-repeat is recognised
};

// MOD_NOREPEAT has no X counterpart and is dropped here. MOD_CONTROL | MOD_SHIFT, 0x6, becomes
// ControlMask | ShiftMask, 0x5.
unsigned MaskOfModifiers(UINT modifiers) {
    unsigned mask = 0;
    mask |= (modifiers & MOD_ALT) ? Mod1Mask : 0;
    mask |= (modifiers & MOD_CONTROL) ? ControlMask : 0;
    mask |= (modifiers & MOD_SHIFT) ? ShiftMask : 0;
    mask |= (modifiers & MOD_WIN) ? Mod4Mask : 0;
    return mask;
}

// The modifier map is a table of 8 rows, one per modifier, with max_keypermod keycodes in each.
// NumLock found in row 4 gives 1 << 4, which is Mod2Mask; that is also the fallback when the
// keyboard has no NumLock or the map cannot be read.
unsigned NumLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = Mod2Mask;
    for (int modifier = 0; map && modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + i] == numLock) {
                mask = 1u << modifier;
            }
        }
    }
    if (map) {
        XFreeModifiermap(map);
    }
    return mask;
}

// The lock keys a grab must also cover, or the combination would fire only with both locks off.
std::array<unsigned, 4> LockVariants(unsigned numLockMask) {
    // A passive grab matches the modifier state exactly. For ControlMask (0x4) with NumLock on
    // Mod2, the four grabs are 0x4, 0x6, 0x14 and 0x16.
    return {0u, LockMask, numLockMask, LockMask | numLockMask};
}

void Grab(Display* display, const Registration& registration) {
    for (unsigned locks : LockVariants(registration.numLockMask)) {
        // The asynchronous modes keep keyboard and pointer events flowing while the grab is
        // active, so nothing has to be thawed with XAllowEvents.
        XGrabKey(display, static_cast<int>(registration.keycode), registration.mask | locks, DefaultRootWindow(display),
                 False, GrabModeAsync, GrabModeAsync);
    }
}

void Ungrab(Display* display, const Registration& registration) {
    for (unsigned locks : LockVariants(registration.numLockMask)) {
        XUngrabKey(display, static_cast<int>(registration.keycode), registration.mask | locks,
                   DefaultRootWindow(display));
    }
}

// The process's hot keys. Calls are serialised by one mutex; the registrations themselves are touched only in the
// connection's turns while it exists (the key events arrive there), and by the callers while it does not.
class HotKeyGrabs {
public:
    static HotKeyGrabs& Instance() {
        static auto* grabs = new HotKeyGrabs;
        return *grabs;
    }

    bool Register(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
        std::lock_guard lock(m_mutex);
        if (!m_connection && !Connect()) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        DWORD error = ERROR_SUCCESS;
        Registration registration{hwnd, id, modifiers, virtualKey, 0, MaskOfModifiers(modifiers), 0};
        // The lambda fills locals by reference that are read right after it, so this depends on
        // Run returning only once the lambda has finished.
        m_connection->Run([&](Display* display) {
            registration.keycode = XKeysymToKeycode(display, detail::KeySymbolOfVirtualKey(virtualKey));
            registration.numLockMask = NumLockMask(display);
            // Keycode 0 is Xlib's answer for a symbol that no key carries; it is tested first
            // because such an entry could not be compared or grabbed.
            error = registration.keycode == 0 ? ERROR_NOT_SUPPORTED
                    : IsTaken(registration)   ? ERROR_HOTKEY_ALREADY_REGISTERED
                                              : ERROR_SUCCESS;
        });
        if (error == ERROR_SUCCESS &&
            !m_connection->RunChecked([&](Display* display) { Grab(display, registration); })) {
            // Another client holds some of the variants: let go of those that were granted.
            m_connection->RunChecked([&](Display* display) { Ungrab(display, registration); });
            error = ERROR_HOTKEY_ALREADY_REGISTERED;
        }
        if (error == ERROR_SUCCESS) {
            // Recorded only after the grabs succeeded, and in a connection's turn because OnEvent
            // walks the same vector there.
            m_connection->Run([&](Display*) { m_registrations.push_back(registration); });
        }
        // Needed after a failure too: a connection acquired just for this call would otherwise
        // stay open without a registration.
        DisconnectWhenUnused();
        SetLastError(error);
        return error == ERROR_SUCCESS;
    }

    bool Unregister(HWND hwnd, int id) {
        std::lock_guard lock(m_mutex);
        bool found = false;
        if (m_connection) {
            m_connection->Run([&](Display* display) {
                auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                                       [&](const Registration& r) { return r.hwnd == hwnd && r.id == id; });
                if (it != m_registrations.end()) {
                    Ungrab(display, *it);
                    m_registrations.erase(it);
                    found = true;
                }
            });
            DisconnectWhenUnused();
        }
        // Without a connection the list is empty, so the search can be skipped and the answer is
        // the same as for an unknown id.
        SetLastError(found ? ERROR_SUCCESS : ERROR_HOTKEY_NOT_REGISTERED);
        return found;
    }

private:
    bool Connect() {
        m_connection = XConnection::Acquire();
        if (!m_connection) {
            return false;
        }
        m_connection->Run([](Display* display) {
            // Auto-repeat then sends presses without the releases between them, which tells a held key apart.
            Bool supported = False;
            XkbSetDetectableAutoRepeat(display, True, &supported);
        });
        m_handler = m_connection->AddHandler([this](Display*, XEvent& event) { OnEvent(event); });
        return true;
    }

    void DisconnectWhenUnused() {
        bool unused = false;
        // The list belongs to the connection's turns, so even this look at it goes through Run.
        // The handler captures this object and is removed before the connection is given up.
        m_connection->Run([&](Display*) { unused = m_registrations.empty(); });
        if (unused) {
            m_connection->RemoveHandler(m_handler);
            m_connection.reset();
        }
    }

    // Must run in a connection's turn. An entry conflicts if it reuses a window's id or the same
    // physical combination; since masks leave out MOD_NOREPEAT, that flag does not make a
    // combination distinct.
    bool IsTaken(const Registration& candidate) const {
        return std::any_of(m_registrations.begin(), m_registrations.end(), [&](const Registration& r) {
            return (r.hwnd == candidate.hwnd && r.id == candidate.id) ||
                   (r.keycode == candidate.keycode && r.mask == candidate.mask);
        });
    }

    // On the connection's thread.
    void OnEvent(XEvent& event) {
        if (event.type != KeyPress && event.type != KeyRelease) {
            return;
        }
        // Drops the lock modifiers and the mouse button bits, so that an event from any of the
        // four grabbed variants compares equal to the registered mask.
        const unsigned mask = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        for (Registration& registration : m_registrations) {
            if (registration.keycode != event.xkey.keycode) {
                continue;
            }
            // A release counts whatever the modifiers are, because Ctrl may be let go before the
            // key. Otherwise down would stay set, and a MOD_NOREPEAT hot key would ignore its next
            // press.
            if (event.type == KeyRelease) {
                registration.down = false;
            } else if (registration.mask == mask) {
                const bool repeated = registration.down;
                registration.down = true;
                if (!repeated || !(registration.modifiers & MOD_NOREPEAT)) {
                    const UINT modifiers = registration.modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
                    // MOD_CONTROL (0x2) with virtual key 0x41 gives an lParam of 0x00410002.
                    PostMessage(registration.hwnd, WM_HOTKEY, static_cast<WPARAM>(registration.id),
                                static_cast<LPARAM>(modifiers | (registration.virtualKey << 16)));
                }
            }
        }
    }

    std::mutex m_mutex;
    std::shared_ptr<XConnection> m_connection;
    int m_handler = 0;
    std::vector<Registration> m_registrations;
};

}  // namespace

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return HotKeyGrabs::Instance().Register(hwnd, id, modifiers, virtualKey);
}

bool UnregisterHotKey(HWND hwnd, int id) {
    // The window is not checked, so that registrations of a window already destroyed can still be
    // removed.
    return HotKeyGrabs::Instance().Unregister(hwnd, id);
}

}  // namespace plat

/*
 * Keeps a table, shared by all threads of the process, of procedures placed in front of windows'
 * own. Subclass installs a procedure and records the one it displaced; the procedure then reads
 * its value with SubclassValue and passes messages on through CallSubclassed. One mutex guards the
 * table and is let go before the displaced procedure is called, since that procedure may use the
 * table too.
 */
#include "platform/toolkit/controls/Subclass.h"

#include <map>
#include <mutex>
#include <utility>

namespace plat::detail {
namespace {

// An inactive link still carries messages to `previous`, but has no value to offer.
struct Link {
    WNDPROC previous = nullptr;
    LONG_PTR value = 0;
    bool active = true;
};

using Key = std::pair<HWND, WNDPROC>;

std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

std::map<Key, Link>& Links() {
    static std::map<Key, Link> links;
    return links;
}

}  // namespace

bool Subclass(HWND hwnd, WNDPROC proc, LONG_PTR value) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    {
        std::lock_guard lock(Lock());
        auto found = Links().find({hwnd, proc});
        if (found != Links().end()) {
            if (found->second.active) {
                return false;
            }
            // The recorded `previous` has to stay: the window's current procedure may be one that
            // passes messages to this one, and recording it here would make the two call each
            // other endlessly.
            found->second = {found->second.previous, value, true};  // still in the chain: takes part again
            return true;
        }
    }
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    {
        std::lock_guard lock(Lock());
        // Entered before the procedure is installed, so that its first message already finds the
        // link.
        Links()[{hwnd, proc}] = {previous, value, true};
    }
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    return true;
}

void Unsubclass(HWND hwnd, WNDPROC proc) {
    WNDPROC previous = nullptr;
    {
        std::lock_guard lock(Lock());
        auto found = Links().find({hwnd, proc});
        if (found == Links().end()) {
            return;
        }
        found->second.active = false;
        previous = found->second.previous;
    }
    // Only the front procedure can be removed. One installed later has this one as its `previous`
    // and goes on calling it, so the link must remain.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) == proc) {
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        std::lock_guard lock(Lock());
        Links().erase({hwnd, proc});
    }
}

LONG_PTR SubclassValue(HWND hwnd, WNDPROC proc) {
    std::lock_guard lock(Lock());
    auto found = Links().find({hwnd, proc});
    return found != Links().end() && found->second.active ? found->second.value : 0;
}

LRESULT CallSubclassed(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = nullptr;
    {
        std::lock_guard lock(Lock());
        auto found = Links().find({hwnd, proc});
        if (found == Links().end()) {
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        previous = found->second.previous;
        // The handle may be reused once the window is gone, so the link goes now; `previous` has
        // been copied for the last call.
        if (message == WM_NCDESTROY) {
            Links().erase(found);
        }
    }
    return CallWindowProc(previous, hwnd, message, wParam, lParam);
}

}  // namespace plat::detail

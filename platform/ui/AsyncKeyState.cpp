#include <X11/Xlib.h>

#include "platform/input/VirtualKeys.h"
#include "platform/input/XConnection.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputState.h"

namespace plat {
namespace {

// Whether the X server's keyboard holds the key down; a key it lacks is never down there.
bool IsDownOnDisplay(detail::XConnection& connection, UINT vk) {
    bool down = false;
    connection.Run([&](detail::XConnection::Display* display) {
        const KeyCode code = XKeysymToKeycode(display, detail::KeySymbolOfVirtualKey(vk));
        if (code != 0) {
            char keys[32] = {};
            XQueryKeymap(display, keys);
            down = (keys[code / 8] & (1 << (code % 8))) != 0;
        }
    });
    return down;
}

}  // namespace

short GetAsyncKeyState(int vk) {
    const UINT key = static_cast<UINT>(vk) & 0xFF;
    if (detail::IsKeyHeld(key)) {
        return kKeyDown;
    }
    // A key grabbed as a hot key is pressed and let go on the display, where no synthesised message follows it.
    const auto connection = detail::XConnection::Current();
    return connection && IsDownOnDisplay(*connection, key) ? kKeyDown : 0;
}

}  // namespace plat

#pragma once

// The state of the one keyboard and mouse of the headless desktop. Used with the kernel mutex held.

#include <array>

#include "platform/ui/Messages.h"

namespace plat::detail {

struct LastClick {
    HWND hwnd = nullptr;
    UINT downMessage = 0;
    std::uint64_t tick = 0;
    POINT screen;
};

struct InputState {
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    POINT cursor;
    // Key states as the messages retrieved so far leave them (GetKeyState): bit 0x80 down, bit 0x01 toggled.
    std::array<BYTE, 256> keys{};
    LastClick lastClick;
    HWND leaveTracked = nullptr;  // the window that hears WM_MOUSELEAVE when the mouse leaves it
};

InputState& Input();
// Whether synthesised input left the key down (taking the kernel mutex itself).
bool IsKeyHeld(UINT vk);

struct Window;
// Posts an input message to the target's thread; false when its queue is full or gone.
bool PostInput(const Window& target, const MSG& msg);
// The mouse went to `screen`, where its messages go to `target` (null: no window of the window system): the window
// tracking the mouse's leave hears WM_MOUSELEAVE once it is not `target` or the mouse left its client area (a window
// holding the capture keeps it wherever the mouse goes).
void FollowMouseLeave(HWND target, POINT screen, bool captured);

}  // namespace plat::detail

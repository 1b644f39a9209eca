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
};

InputState& Input();

}  // namespace plat::detail

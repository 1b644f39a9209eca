#pragma once

#include <optional>

#include "platform/kernel/Types.h"

namespace plat::detail {

// The character a key makes on the headless desktop's US keyboard layout with these modifiers held (Alt held:
// `system`).
std::optional<wchar_t> CharacterOfKey(UINT vk, bool shift, bool control, bool system);

// For VK_PACKET: the character travels in the key message's lParam above the 32 bits the key's flags use.
constexpr int kPacketCharacterShift = 32;

}  // namespace plat::detail

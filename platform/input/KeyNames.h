#pragma once

#include <string>

#include "platform/kernel/Types.h"

namespace plat {

// The name of a virtual key as a hot-key text shows it: for a key without a character the English name of the US
// layout ("Ctrl", "Shift", "Alt", "Scroll Lock", "Num 1", "F9", "Space"); for the others the upper-case character
// the display's keyboard map gives the key, or, without a display, its ASCII character. Empty for a key with
// neither (the Win keys). Called on any thread.
std::wstring GetKeyName(UINT virtualKey);

}  // namespace plat

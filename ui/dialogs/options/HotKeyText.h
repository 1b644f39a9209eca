#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/kernel/Types.h"

namespace NAdvOpt {

// The names a hot key's text is made of: the five mouse buttons (left, middle, right, first and second extra) in
// the current language and the keyboard's name of a virtual key (plat::GetKeyName outside tests).
struct HotKeyWords {
    std::array<std::wstring, 5> mouseButtons{L"Left mouse button", L"Middle mouse button", L"Right mouse button",
                                             L"X1 mouse button", L"X2 mouse button"};
    std::function<std::wstring(plat::UINT)> keyName;
};

// The text of a key with modifiers (the value of CHotKeyDataSimple): the set modifiers in the order Alt, Ctrl,
// Shift, Win, each followed by " + " ("WIN + " for a Win key without a name), then the key's own name.
std::wstring SimpleHotKeyText(std::uint32_t value, const HotKeyWords& words);

// What the row shows while a key is being captured: the captured key's text, or `prompt` before anything was
// pressed, with " +" added unless the text already ends in a "+ ".
std::wstring CaptureText(std::uint32_t value, const std::wstring& prompt, const HotKeyWords& words);

}  // namespace NAdvOpt

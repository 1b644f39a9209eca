/*
 * Spells a packed hot-key value as text, for a finished key and for one still being captured. Both
 * go through SimpleHotKeyText, whose trailing " + " after a lone modifier is what CaptureText
 * looks for when it decides whether to add a plus.
 */
#include "ui/dialogs/options/HotKeyText.h"

#include "platform/input/HotKeys.h"
#include "platform/input/VirtualKeys.h"

namespace NAdvOpt {

namespace {

constexpr std::uint32_t kKeyMask = 0xFFFF;

struct Modifier {
    std::uint32_t flag;
    plat::UINT virtualKey;
};

// The order here is the order in the text. VK_LWIN supplies the name for MOD_WIN, which does not
// tell the left key from the right.
constexpr std::array<Modifier, 4> kModifiers{{
    {plat::MOD_ALT, plat::VK_MENU},
    {plat::MOD_CONTROL, plat::VK_CONTROL},
    {plat::MOD_SHIFT, plat::VK_SHIFT},
    {plat::MOD_WIN, plat::VK_LWIN},
}};

// Where each mouse button's text is among the words.
int MouseButtonIndex(plat::UINT key) {
    switch (key) {
        case plat::VK_LBUTTON:
            return 0;
        case plat::VK_MBUTTON:
            return 1;
        case plat::VK_RBUTTON:
            return 2;
        case plat::VK_XBUTTON1:
            return 3;
        case plat::VK_XBUTTON2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

std::wstring SimpleHotKeyText(std::uint32_t value, const HotKeyWords& words) {
    std::wstring text;
    const std::uint32_t modifiers = value >> 16;
    for (const Modifier& modifier : kModifiers) {
        if (!(modifiers & modifier.flag)) {
            continue;
        }
        const std::wstring name = words.keyName(modifier.virtualKey);
        text += modifier.flag == plat::MOD_WIN && name.empty() ? L"WIN" : name;
        text += L" + ";
    }
    const auto key = static_cast<plat::UINT>(value & kKeyMask);
    // Mouse buttons take their text from the words in the current language and do not go through
    // keyName.
    if (const int button = MouseButtonIndex(key); button >= 0) {
        return text + words.mouseButtons[static_cast<std::size_t>(button)];
    }
    // Without a key code the text keeps its open end, such as "Ctrl + "; value 0 gives an empty
    // text.
    return key == 0 ? text : text + words.keyName(key);
}

std::wstring CaptureText(std::uint32_t value, const std::wstring& prompt, const HotKeyWords& words) {
    std::wstring text = value == 0 ? prompt : SimpleHotKeyText(value, words);
    // With keys named "Ctrl" and "A", Ctrl alone stays "Ctrl + ", Ctrl with A becomes "Ctrl + A
    // +", and a prompt "Press" becomes "Press +".
    if (!text.ends_with(L"+ ")) {
        text += L" +";
    }
    return text;
}

}  // namespace NAdvOpt

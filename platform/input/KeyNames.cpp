/*
 * Finds the display text of a virtual key in two stages. Keys with a fixed name are answered by
 * arithmetic or from a table, without touching the display. An empty result there sends the key
 * on: its symbol is translated through the display's keyboard map and then turned into an
 * upper-case character.
 */
#include "platform/input/KeyNames.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <cwctype>

#include "platform/input/VirtualKeys.h"
#include "platform/input/XConnection.h"

namespace plat {

namespace {

struct KeyName {
    UINT virtualKey;
    const wchar_t* name;
};

constexpr std::array kNames = {
    KeyName{0x08, L"Backspace"},   KeyName{0x09, L"Tab"},          KeyName{0x0C, L"Clear"},
    KeyName{0x0D, L"Enter"},       KeyName{VK_SHIFT, L"Shift"},    KeyName{VK_CONTROL, L"Ctrl"},
    KeyName{VK_MENU, L"Alt"},      KeyName{0x13, L"Pause"},        KeyName{0x14, L"Caps Lock"},
    KeyName{0x1B, L"Esc"},         KeyName{0x20, L"Space"},        KeyName{0x21, L"Page Up"},
    KeyName{0x22, L"Page Down"},   KeyName{0x23, L"End"},          KeyName{0x24, L"Home"},
    KeyName{0x25, L"Left"},        KeyName{0x26, L"Up"},           KeyName{0x27, L"Right"},
    KeyName{0x28, L"Down"},        KeyName{0x2C, L"Print Screen"}, KeyName{0x2D, L"Insert"},
    KeyName{0x2E, L"Delete"},      KeyName{0x5D, L"Application"},  KeyName{0x6A, L"Num *"},
    KeyName{0x6B, L"Num +"},       KeyName{0x6C, L"Num ,"},        KeyName{0x6D, L"Num -"},
    KeyName{0x6E, L"Num Del"},     KeyName{0x6F, L"Num /"},        KeyName{VK_NUMLOCK, L"Num Lock"},
    KeyName{0x91, L"Scroll Lock"},
};

constexpr UINT kFirstNumpadDigit = 0x60;
constexpr UINT kFunctionKeys = 24;
constexpr detail::KeySymbol kFirstPrintable = 0x21;
constexpr detail::KeySymbol kLastLatin1 = 0xFF;
constexpr detail::KeySymbol kUnicodeSymbols = 0x01000000;

// The empty string means "no fixed name" to GetKeyName. 0x63 gives "Num 3", and VK_F1 + 8 gives
// "F9".
std::wstring NameWithoutCharacter(UINT virtualKey) {
    if (virtualKey >= kFirstNumpadDigit && virtualKey < kFirstNumpadDigit + 10) {
        return L"Num " + std::to_wstring(virtualKey - kFirstNumpadDigit);
    }
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + kFunctionKeys) {
        return L"F" + std::to_wstring(virtualKey - VK_F1 + 1);
    }
    for (const KeyName& key : kNames) {
        if (key.virtualKey == virtualKey) {
            return key.name;
        }
    }
    return {};
}

// Latin-1 keysyms are their characters; the others with a character carry it in their low 24 bits.
std::wstring CharacterOf(detail::KeySymbol symbol) {
    wchar_t character = 0;
    // The range starts above 0x20, so a space yields no name here instead of an invisible one.
    if (symbol >= kFirstPrintable && symbol <= kLastLatin1) {
        character = static_cast<wchar_t>(symbol);
    } else if ((symbol & 0xFF000000) == kUnicodeSymbols) {
        // 0x010020AC, for example, yields U+20AC, the euro sign. A symbol outside both ranges
        // leaves the character 0 and gives an empty name.
        character = static_cast<wchar_t>(symbol & 0x00FFFFFF);
    }
    return character == 0 ? std::wstring() : std::wstring(1, static_cast<wchar_t>(std::towupper(character)));
}

// The symbol the display's keyboard gives the key's first level; the layer's own symbol without a display or a key.
detail::KeySymbol LayoutSymbol(detail::KeySymbol symbol) {
    const auto connection = detail::XConnection::Acquire();
    if (!connection) {
        return symbol;
    }
    detail::KeySymbol shown = symbol;
    connection->Run([&](Display* display) {
        // The symbol only locates the key; what is shown is the symbol the key gives unshifted in
        // the first group. On a French map the symbol for 1 sits on a key whose first level is an
        // ampersand, so the ampersand is shown.
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code != 0) {
            // A key without a symbol on that level keeps the one passed in.
            if (const KeySym level = XkbKeycodeToKeysym(display, code, 0, 0); level != NoSymbol) {
                shown = static_cast<detail::KeySymbol>(level);
            }
        }
    });
    return shown;
}

}  // namespace

std::wstring GetKeyName(UINT virtualKey) {
    if (std::wstring name = NameWithoutCharacter(virtualKey); !name.empty()) {
        return name;
    }
    const detail::KeySymbol symbol = detail::KeySymbolOfVirtualKey(virtualKey);
    // Symbol 0 is answered here, so the display is not asked about a key that has none.
    return symbol == 0 ? std::wstring() : CharacterOf(LayoutSymbol(symbol));
}

}  // namespace plat

#include "platform/ui/X11Keyboard.h"

#include <X11/Xutil.h>

#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Input.h"
#include "platform/ui/KeyTranslation.h"

namespace plat::detail {
namespace {

constexpr KeySym kUnicodeKeySymBase = 0x01000000;
constexpr KeySym kLatin1Last = 0xFF;

// The character of a keysym that names one: Latin-1 keysyms are their code, newer ones carry it plainly.
std::wstring TextOfKeySym(KeySym symbol) {
    if ((symbol >= 0x20 && symbol < 0x7F) || (symbol >= 0xA0 && symbol <= kLatin1Last)) {
        return std::wstring(1, static_cast<wchar_t>(symbol));
    }
    if (symbol > kUnicodeKeySymBase && symbol <= kUnicodeKeySymBase + 0x10FFFF) {
        return std::wstring(1, static_cast<wchar_t>(symbol - kUnicodeKeySymBase));
    }
    return {};
}

// The input method's text, else (without one, or in a locale it cannot write) the keysym's character.
std::wstring TypedText(XKeyEvent& event, XIC context) {
    KeySym symbol = NoSymbol;
    if (context) {
        char buffer[64];
        Status status = 0;
        const int length = Xutf8LookupString(context, &event, buffer, sizeof(buffer), &symbol, &status);
        if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
            return Utf8ToWide(std::string_view(buffer, static_cast<std::size_t>(length)));
        }
    } else {
        char ignored[8];
        XLookupString(&event, ignored, sizeof(ignored), &symbol, nullptr);
    }
    return TextOfKeySym(symbol);
}

bool IsControlCharacter(wchar_t character) {
    return character < 0x20 || character == 0x7F;
}

}  // namespace

X11Keyboard::X11Keyboard(Display* display) {
    XSetLocaleModifiers("");
    m_method = XOpenIM(display, nullptr, nullptr, nullptr);
}

X11Keyboard::~X11Keyboard() {
    if (m_method) {
        XCloseIM(m_method);
    }
}

XIC X11Keyboard::OpenContext(::Window window) {
    if (!m_method) {
        return nullptr;
    }
    return XCreateIC(m_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                     XNFocusWindow, window, nullptr);
}

void X11Keyboard::CloseContext(XIC context) {
    if (context) {
        XDestroyIC(context);
    }
}

void X11Keyboard::OnKey(XKeyEvent& event, XIC context) {
    const UINT vk = VirtualKeyOfKeySymbol(static_cast<KeySymbol>(XLookupKeysym(&event, 0)));
    if (event.type == KeyRelease) {
        if (m_pressedAsKeys.erase(event.keycode) > 0) {
            InjectKey(vk, false);
        }
        return;
    }
    const std::wstring text = TypedText(event, context);
    const bool shift = event.state & ShiftMask;
    const bool control = event.state & ControlMask;
    const bool alt = event.state & Mod1Mask;
    const auto headless = vk ? CharacterOfKey(vk, shift, control, alt) : std::nullopt;
    // Control characters come from the virtual key alone (Ctrl+letter, Return, Tab): the text of the others must
    // be what the headless layout makes of the key.
    const bool keyTypesText =
        text.empty() || IsControlCharacter(text.front()) || (text.size() == 1 && headless && *headless == text.front());
    if (vk && keyTypesText) {
        m_pressedAsKeys.insert(event.keycode);
        InjectKey(vk, true);
        return;
    }
    for (wchar_t character : text) {
        InjectCharacter(character);
    }
}

}  // namespace plat::detail

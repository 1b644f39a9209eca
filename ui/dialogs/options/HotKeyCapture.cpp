/*
 * Collects one key combination in a single value: modifiers gather in the high half, and the last
 * other key or button pressed fills the low half.
 */
#include "ui/dialogs/options/HotKeyCapture.h"

#include "platform/input/HotKeys.h"
#include "platform/input/VirtualKeys.h"

namespace NAdvOpt {

namespace {

// The flag a modifier key adds, 0 for any other key.
std::uint32_t ModifierFlag(plat::UINT virtualKey) {
    switch (virtualKey) {
        case plat::VK_SHIFT:
            return plat::MOD_SHIFT;
        case plat::VK_CONTROL:
            return plat::MOD_CONTROL;
        case plat::VK_MENU:
            return plat::MOD_ALT;
        case plat::VK_LWIN:
        case plat::VK_RWIN:
            return plat::MOD_WIN;
        default:
            return 0;
    }
}

}  // namespace

void HotKeyCapture::KeyDown(plat::UINT virtualKey) {
    if (const std::uint32_t flag = ModifierFlag(virtualKey)) {
        // Flags are only added, so a modifier let go before the main key still counts until Start
        // clears the value.
        m_value |= flag << 16;
    } else {
        SetKey(virtualKey);
    }
}

bool HotKeyCapture::CompletesOnMouseUp() const {
    // The whole value is compared, so Ctrl with the left button (0x20001) completes while the left
    // button alone (1) does not.
    return KeyCode() != 0 && m_value != plat::VK_LBUTTON;
}

void HotKeyCapture::SetKey(plat::UINT virtualKey) {
    m_value = (m_value & 0xFFFF0000) | (virtualKey & 0xFFFF);
}

}  // namespace NAdvOpt

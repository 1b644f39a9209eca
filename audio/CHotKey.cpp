/*
 * Turns snapshots of the key states into press and release callbacks. The pressed flag remembers
 * which was reported last, so a key held over many snapshots calls back once.
 */
#include "audio/CHotKey.h"

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "platform/input/HotKeys.h"
#include "platform/input/VirtualKeys.h"

CHotKey::CHotKey(std::uint8_t virtualKey, bool shift, bool ctrl, bool alt, bool win, PressCallback callback)
    : m_virtualKey(virtualKey), m_shift(shift), m_ctrl(ctrl), m_alt(alt), m_win(win), m_callback(std::move(callback)) {}

bool CHotKey::Enable(bool on) {
    m_enabled = on && m_callback && !IsEmpty();
    return m_enabled == on;
}

void CHotKey::CheckKeyState(const KeyStates& keys) {
    if (m_virtualKey == 0 || !m_enabled) {
        return;
    }
    const bool win = keys[plat::VK_LWIN] || keys[plat::VK_RWIN];
    // The modifiers have to match exactly: with Ctrl+A bound, pressing Shift as well releases the
    // binding although A is still down.
    if (keys[m_virtualKey] && keys[plat::VK_SHIFT] == m_shift && keys[plat::VK_CONTROL] == m_ctrl &&
        keys[plat::VK_MENU] == m_alt && win == m_win) {
        Press();
    } else if (m_pressed) {
        Release();
    }
}

std::shared_ptr<IHotKeyData> CHotKey::GetData() const {
    // The shift binds tighter than the bitwise or: Ctrl (2) with key 0x41 gives 0x20041.
    return std::make_shared<CHotKeyDataSimple>(GetModifiers() << 16 | m_virtualKey);
}

void CHotKey::Press() {
    if (!m_pressed) {
        m_callback(true);
        m_pressed = true;
    }
}

void CHotKey::Release() {
    m_callback(false);
    m_pressed = false;
}

std::uint32_t CHotKey::GetModifiers() const {
    return (m_alt ? plat::MOD_ALT : 0) | (m_ctrl ? plat::MOD_CONTROL : 0) | (m_shift ? plat::MOD_SHIFT : 0) |
           (m_win ? plat::MOD_WIN : 0);
}

/*
 * Splits each raw input record by device type. Keyboard and mouse records are reduced to a virtual
 * key and a down or up state for the manager, while a HID record goes to it whole. The mouse
 * handler set through SetRawMouseHandler hears of a button after the manager does.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "audio/CHotKeyManager.h"
#include "audio/RawHidRecord.h"
#include "platform/input/RawInput.h"
#include "platform/input/VirtualKeys.h"
#include "ui/shell/hotkeys/MainFrameHotKeys.h"

// The window's raw input: keys and mouse buttons as raw key states of the hot-key manager, whose bindings follow
// them, HID reports for its HID bindings, and the mouse buttons also to the hot-key page while it captures one.

namespace {

// One row links a bit of the mouse record's button flags to the key state it stands for.
struct ButtonTransition {
    plat::WORD flag;
    plat::UINT virtualKey;
    bool down;
};

// In the order the transitions are told.
constexpr std::array<ButtonTransition, 10> kTransitions{{
    {plat::RI_MOUSE_LEFT_BUTTON_DOWN, plat::VK_LBUTTON, true},
    {plat::RI_MOUSE_LEFT_BUTTON_UP, plat::VK_LBUTTON, false},
    {plat::RI_MOUSE_MIDDLE_BUTTON_DOWN, plat::VK_MBUTTON, true},
    {plat::RI_MOUSE_MIDDLE_BUTTON_UP, plat::VK_MBUTTON, false},
    {plat::RI_MOUSE_RIGHT_BUTTON_DOWN, plat::VK_RBUTTON, true},
    {plat::RI_MOUSE_RIGHT_BUTTON_UP, plat::VK_RBUTTON, false},
    {plat::RI_MOUSE_BUTTON_4_DOWN, plat::VK_XBUTTON1, true},
    {plat::RI_MOUSE_BUTTON_4_UP, plat::VK_XBUTTON1, false},
    {plat::RI_MOUSE_BUTTON_5_DOWN, plat::VK_XBUTTON2, true},
    {plat::RI_MOUSE_BUTTON_5_UP, plat::VK_XBUTTON2, false},
}};

}  // namespace

void MainFrameHotKeys::OnRawInput(plat::LPARAM handle) {
    const std::vector<std::uint8_t> record = audio::TakeRawInputRecord(handle);
    plat::RAWINPUT input;
    if (record.empty()) {
        return;
    }
    // The copy is cut to the structure's size, as a HID record can be longer; that is why the HID
    // case passes on the record and not this copy.
    std::memcpy(static_cast<void*>(&input), record.data(), std::min(record.size(), sizeof(input)));
    switch (input.header.dwType) {
        case plat::RIM_TYPEKEYBOARD:
            OnRawKey(input.data.keyboard);
            break;
        case plat::RIM_TYPEMOUSE:
            OnRawMouse(input.data.mouse);
            break;
        case plat::RIM_TYPEHID:
            m_manager->OnRawInput(record);
            break;
        default:
            break;
    }
}

void MainFrameHotKeys::OnRawKey(const plat::RAWKEYBOARD& key) {
    // With Alt held, keys come as the WM_SYSKEY messages, so both kinds count. Other messages
    // change no state.
    const bool pressed = key.Message == plat::WM_KEYDOWN || key.Message == plat::WM_SYSKEYDOWN;
    const bool released = key.Message == plat::WM_KEYUP || key.Message == plat::WM_SYSKEYUP;
    if (pressed || released) {
        m_manager->SetKeyState(key.VKey, pressed);
    }
}

void MainFrameHotKeys::OnRawMouse(const plat::RAWMOUSE& mouse) {
    // One record can carry several flags, so the loop goes through the whole table. Down stands
    // before up for each button, so a record with both leaves the button up.
    for (const ButtonTransition& transition : kTransitions) {
        if ((mouse.usButtonFlags & transition.flag) == 0) {
            continue;
        }
        m_manager->SetKeyState(transition.virtualKey, transition.down);
        if (m_mouseHandler) {
            m_mouseHandler(transition.virtualKey, transition.down);
        }
    }
}

#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

namespace NAdvOpt {

// The key the hot-key page builds while the user presses one: modifier keys add their flags (the high 16 bits of
// a CHotKeyDataSimple value), any other key or mouse button replaces the key code (the low 16 bits). Used on the UI
// thread.
class HotKeyCapture {
public:
    void Start() { m_value = 0; }
    void KeyDown(plat::UINT virtualKey);
    // A mouse button pressed: its virtual key becomes the key code.
    void MouseDown(plat::UINT virtualKey) { SetKey(virtualKey); }
    // Whether a key release completes the capture: only once a key other than a modifier was pressed.
    bool CompletesOnKeyUp() const { return KeyCode() != 0; }
    // Whether a mouse button's release completes it: the left button alone never does, as that is how the user
    // clicks elsewhere.
    bool CompletesOnMouseUp() const;
    std::uint32_t Value() const { return m_value; }

private:
    std::uint32_t KeyCode() const { return m_value & 0xFFFF; }
    void SetKey(plat::UINT virtualKey);

    std::uint32_t m_value = 0;
};

}  // namespace NAdvOpt

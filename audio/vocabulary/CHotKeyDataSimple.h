#pragma once

#include <cstdint>

#include "audio/vocabulary/IHotKeyData.h"

// A key with modifiers, or a mouse button: one number, the modifier flags as the system's hot-key registration takes
// them in the high 16 bits (1 Alt, 2 Ctrl, 4 Shift, 8 Win) and the virtual-key code in the low 16 bits; 0 is no
// binding, and 1 to 6 without modifiers are the mouse buttons. Ctrl+F9 is 2 × 65536 + 120 = 131192.
class CHotKeyDataSimple : public IHotKeyData {
public:
    explicit CHotKeyDataSimple(std::uint32_t value) : m_value(value) {}

    // "name":value, the value in decimal.
    std::string WriteJson(std::string_view name) const override;
    bool IsEmpty() const override { return m_value == 0; }
    std::shared_ptr<IHotKeyData> Clone() const override;

    std::uint32_t GetValue() const { return m_value; }

private:
    const std::uint32_t m_value;
};

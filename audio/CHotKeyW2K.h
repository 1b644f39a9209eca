#pragma once

#include <cstdint>

#include "audio/IHotKey.h"

// A hot key registered with the system: the system reports presses only (the main window polls the key for its
// release). The value holds the modifiers as registered, MOD_NOREPEAT included, in its high 16 bits.
class CHotKeyW2K : public IHotKey {
public:
    CHotKeyW2K(std::uint32_t value, ValueCallback callback);

    bool Enable(bool on) override;
    void CheckKeyState(const KeyStates&) override {}
    bool MatchReport(std::uint32_t, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {
        return false;
    }
    bool IsEmpty() const override { return m_value == 0; }
    std::shared_ptr<IHotKeyData> GetData() const override;
    // Calls the callback with the value, while enabled.
    void Press() override;
    std::uint32_t GetVirtualKey() const override { return m_value & 0xFFFF; }
    std::uint32_t GetModifiers() const override { return m_value >> 16; }

private:
    const std::uint32_t m_value;
    const ValueCallback m_callback;
    bool m_enabled = false;
};

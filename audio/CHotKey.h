#pragma once

#include <cstdint>

#include "audio/IHotKey.h"

// A key with modifiers, or a mouse button, followed through the raw key states: pressed while the key is down with
// exactly its modifiers (either Win key counts as Win), released as soon as that no longer holds.
class CHotKey : public IHotKey {
public:
    CHotKey(std::uint8_t virtualKey, bool shift, bool ctrl, bool alt, bool win, PressCallback callback);

    bool Enable(bool on) override;
    void CheckKeyState(const KeyStates& keys) override;
    bool MatchReport(std::uint32_t, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {
        return false;
    }
    bool IsEmpty() const override { return m_virtualKey == 0; }
    // A CHotKeyDataSimple of the modifiers (1 Alt, 2 Ctrl, 4 Shift, 8 Win) and the virtual key.
    std::shared_ptr<IHotKeyData> GetData() const override;
    void Press() override;
    std::uint32_t GetVirtualKey() const override { return m_virtualKey; }
    std::uint32_t GetModifiers() const override;

private:
    void Release();

    const std::uint8_t m_virtualKey;
    const bool m_shift;
    const bool m_ctrl;
    const bool m_alt;
    const bool m_win;
    const PressCallback m_callback;
    bool m_enabled = false;
    bool m_pressed = false;
};

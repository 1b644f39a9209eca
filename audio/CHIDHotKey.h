#pragma once

#include <cstdint>
#include <vector>

#include "audio/IHotKey.h"
#include "audio/vocabulary/CHotKeyDataHID.h"

// A button of a HID device: it fires when every report pattern of the binding has been seen, in any order, since
// it last fired; each firing calls the callback with true and toggles the pressed state.
class CHIDHotKey : public IHotKey {
public:
    CHIDHotKey(const CHotKeyDataHID& data, PressCallback callback);

    // Also starts a new cycle of patterns.
    bool Enable(bool on) override;
    void CheckKeyState(const KeyStates&) override {}
    bool MatchReport(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber,
                     std::span<const std::uint8_t> report) override;
    bool IsEmpty() const override;
    std::shared_ptr<IHotKeyData> GetData() const override;
    void Press() override;
    std::uint32_t GetVirtualKey() const override { return 0; }
    std::uint32_t GetModifiers() const override { return 0; }

private:
    const std::uint32_t m_vendorId;
    const std::uint32_t m_productId;
    const std::uint32_t m_versionNumber;
    const std::vector<CHotKeyDataHID::Report> m_patterns;
    std::vector<CHotKeyDataHID::Report> m_remaining;
    const PressCallback m_callback;
    bool m_enabled = false;
    bool m_pressed = false;
};

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "audio/vocabulary/IHotKeyData.h"

// A live binding: a key with modifiers or a mouse button followed through raw input (CHotKey), a hot key registered
// with the system (CHotKeyW2K) or a HID button (CHIDHotKey). Enabled means Enable (true) was called, a callback
// exists and the binding is not empty. Called on the main window's thread.
class IHotKey {
public:
    // Whether each virtual key is down, by virtual-key code.
    using KeyStates = std::array<bool, 256>;
    using PressCallback = std::function<void(bool pressed)>;
    using ValueCallback = std::function<void(std::uint32_t value)>;

    // Whether the binding is now in the state asked for.
    virtual bool Enable(bool on) = 0;
    virtual void CheckKeyState(const KeyStates& keys) = 0;
    // `report` begins with its report ID.
    virtual bool MatchReport(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber,
                             std::span<const std::uint8_t> report) = 0;
    virtual bool IsEmpty() const = 0;
    virtual std::shared_ptr<IHotKeyData> GetData() const = 0;
    virtual void Press() = 0;
    virtual std::uint32_t GetVirtualKey() const = 0;
    virtual std::uint32_t GetModifiers() const = 0;
    virtual ~IHotKey() = default;
};

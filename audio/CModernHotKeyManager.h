#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "audio/CHotKeyManager.h"

// Bindings followed through raw input: mouse buttons and keys from the raw key states the main window hands over,
// HID buttons from the devices' reports; it also learns a HID button from the next report no binding takes.
class CModernHotKeyManager : public CHotKeyManager {
public:
    // Registers the keyboard and the mouse for the main window.
    explicit CModernHotKeyManager(plat::HWND mainWindow);
    // Ends the raw input it registered, which on the original system ended with the window.
    ~CModernHotKeyManager() override;
    CModernHotKeyManager(const CModernHotKeyManager&) = delete;
    CModernHotKeyManager& operator=(const CModernHotKeyManager&) = delete;

    void OnHotKeyMessage(int) override {}
    int AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback pressCallback,
                  IHotKey::ValueCallback valueCallback) override;
    bool EnableHotKey(int id, bool on) override;
    bool RemoveHotKey(int id) override;
    void SetKeyState(std::uint32_t virtualKey, bool down) override;
    void OnRawInput(std::span<const std::uint8_t> record) override;
    void RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) override;
    bool CanRegister(const std::shared_ptr<IHotKeyData>&) override { return true; }
    // The manufacturer and product of the first present device with the binding's vendor and product (one that
    // matches its version too is preferred); "<HID device>" when none is present.
    std::wstring GetHidDeviceName(const std::shared_ptr<IHotKeyData>& data) override;
    std::shared_ptr<CHotKeyDataHID> TakeLearnedData() override { return m_learned; }

private:
    using Usage = std::pair<std::uint16_t, std::uint16_t>;

    bool HasBindingFor(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber) const;

    const plat::HWND m_window;
    std::map<int, std::unique_ptr<IHotKey>> m_hotKeys;
    IHotKey::KeyStates m_keys{};
    std::optional<std::pair<plat::HWND, plat::UINT>> m_learning;
    std::shared_ptr<CHotKeyDataHID> m_learned;
    std::set<Usage> m_registered;
};

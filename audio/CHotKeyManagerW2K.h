#pragma once

#include <map>
#include <memory>

#include "audio/CHotKeyManager.h"
#include "audio/CHotKeyW2K.h"

// Bindings registered as system hot keys (keys with modifiers), reported through WM_HOTKEY.
class CHotKeyManagerW2K : public CHotKeyManager {
public:
    explicit CHotKeyManagerW2K(plat::HWND mainWindow) : m_window(mainWindow) {}
    // Unregisters every binding.
    ~CHotKeyManagerW2K() override;
    CHotKeyManagerW2K(const CHotKeyManagerW2K&) = delete;
    CHotKeyManagerW2K& operator=(const CHotKeyManagerW2K&) = delete;

    void OnHotKeyMessage(int id) override;
    // Simple data only; the registration asks for no auto-repeat on systems that know the flag.
    int AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback pressCallback,
                  IHotKey::ValueCallback valueCallback) override;
    bool EnableHotKey(int id, bool on) override;
    bool RemoveHotKey(int id) override;
    void SetKeyState(std::uint32_t, bool) override {}
    void OnRawInput(std::span<const std::uint8_t>) override {}
    void RegisterRawInput(bool, plat::HWND, plat::UINT) override {}
    // Whether the combination can be registered now: it is registered under a fresh id and let go at once.
    bool CanRegister(const std::shared_ptr<IHotKeyData>& data) override;
    std::wstring GetHidDeviceName(const std::shared_ptr<IHotKeyData>&) override { return {}; }
    std::shared_ptr<CHotKeyDataHID> TakeLearnedData() override { return nullptr; }

private:
    const plat::HWND m_window;
    std::map<int, std::unique_ptr<CHotKeyW2K>> m_hotKeys;
};

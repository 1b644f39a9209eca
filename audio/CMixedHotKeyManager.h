/*
 * Presents two hot-key managers as one and owns both for its whole life. Adding or testing a
 * binding depends on its data, enabling and removing on which manager knows the id, and the
 * remaining calls have one fixed target.
 */
#pragma once

#include <memory>

#include "audio/CHotKeyManager.h"

// The main window's manager: keys with modifiers go to the system hot keys, mouse buttons and HID buttons to raw
// input.
class CMixedHotKeyManager : public CHotKeyManager {
public:
    explicit CMixedHotKeyManager(plat::HWND mainWindow);

    void OnHotKeyMessage(int id) override;
    int AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback pressCallback,
                  IHotKey::ValueCallback valueCallback) override;
    bool EnableHotKey(int id, bool on) override;
    bool RemoveHotKey(int id) override;
    void SetKeyState(std::uint32_t virtualKey, bool down) override;
    void OnRawInput(std::span<const std::uint8_t> record) override;
    void RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) override;
    bool CanRegister(const std::shared_ptr<IHotKeyData>& data) override;
    std::wstring GetHidDeviceName(const std::shared_ptr<IHotKeyData>& data) override;
    std::shared_ptr<CHotKeyDataHID> TakeLearnedData() override;

private:
    // Must give the same answer for CanRegister and AddHotKey, or a binding would be tested by one
    // manager and added to the other.
    CHotKeyManager& ManagerOf(const std::shared_ptr<IHotKeyData>& data);

    const std::unique_ptr<CHotKeyManager> m_registered;
    // Also the sole source of learnt HID data and device names.
    const std::unique_ptr<CHotKeyManager> m_raw;
};

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/IHotKey.h"
#include "audio/vocabulary/CHotKeyDataHID.h"
#include "platform/ui/Messages.h"

// Registers bindings and reports their presses to their callbacks. The main window owns the manager, feeds it its
// WM_HOTKEY and WM_INPUT messages and the raw key states, all on its own thread, where the callbacks then run.
class CHotKeyManager {
public:
    virtual ~CHotKeyManager() = default;

    virtual void OnHotKeyMessage(int id) = 0;
    // The binding's id, 0 when it could not be made.
    virtual int AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback pressCallback,
                          IHotKey::ValueCallback valueCallback) = 0;
    virtual bool EnableHotKey(int id, bool on) = 0;
    virtual bool RemoveHotKey(int id) = 0;
    virtual void SetKeyState(std::uint32_t virtualKey, bool down) = 0;
    // `record` is a raw input record as GetRawInputData handed it over.
    virtual void OnRawInput(std::span<const std::uint8_t> record) = 0;
    // With `learn`, the next report of any HID device that no binding takes is kept and `message` posted to
    // `window`.
    virtual void RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) = 0;
    virtual bool CanRegister(const std::shared_ptr<IHotKeyData>& data) = 0;
    virtual std::wstring GetHidDeviceName(const std::shared_ptr<IHotKeyData>& data) = 0;
    virtual std::shared_ptr<CHotKeyDataHID> TakeLearnedData() = 0;
};

std::unique_ptr<CHotKeyManager> CreateHotKeyManager(plat::HWND mainWindow);

namespace audio {

// The next binding id of the process; ids start at 1.
int NextHotKeyId();

}  // namespace audio

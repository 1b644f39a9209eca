#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/CHotKeyManager.h"
#include "ui/kit/dialogs/IHotKeyHost.h"

namespace test {

// A hot key as the recordings write it: its JSON member "k", "none" for no key.
std::string HotKeyJson(const std::shared_ptr<IHotKeyData>& key);

// The hot-key manager's part the hot-key page uses: refuses the keys the test names, learns the HID button it is
// given, and names every HID button "Foot switch".
class FakeHotKeyManager : public CHotKeyManager {
public:
    void OnHotKeyMessage(int) override {}
    int AddHotKey(const std::shared_ptr<IHotKeyData>&, IHotKey::PressCallback, IHotKey::ValueCallback) override {
        return 0;
    }
    bool EnableHotKey(int, bool) override { return false; }
    bool RemoveHotKey(int) override { return false; }
    void SetKeyState(std::uint32_t, bool) override {}
    void OnRawInput(std::span<const std::uint8_t>) override {}
    void RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) override;
    bool CanRegister(const std::shared_ptr<IHotKeyData>& data) override;
    std::wstring GetHidDeviceName(const std::shared_ptr<IHotKeyData>&) override { return L"Foot switch"; }
    std::shared_ptr<CHotKeyDataHID> TakeLearnedData() override;

    std::set<std::string> refused;  // as HotKeyJson writes them
    bool learning = false;
    plat::HWND learnWindow = nullptr;
    plat::UINT learnMessage = 0;
    std::shared_ptr<CHotKeyDataHID> learnt;
};

// The main window's side of the hot-key page, recording what it is asked as "clear <id>" and "install <id> <key>".
class RecordingHotKeyHost : public IHotKeyHost {
public:
    void ClearHotKey(int id) override;
    bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) override;
    void SetRawMouseHandler(MouseHandler handler) override { mouse = std::move(handler); }
    CHotKeyManager* GetHotKeyManager() override { return &manager; }

    std::vector<std::string> calls;
    MouseHandler mouse;
    FakeHotKeyManager manager;
};

}  // namespace test

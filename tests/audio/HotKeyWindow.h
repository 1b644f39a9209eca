#pragma once

#include <functional>
#include <memory>

#include "audio/CHotKeyManager.h"
#include "platform/ui/Messages.h"

namespace test {

// The main window's part in hot keys, as the tests play it: its manager gets the window's WM_HOTKEY, raw HID input
// and, from the raw keyboard and mouse records, the key states; the learning message is counted.
class HotKeyWindow {
public:
    static constexpr plat::UINT kLearnedMessage = plat::WM_USER + 77;

    HotKeyWindow();
    ~HotKeyWindow();
    HotKeyWindow(const HotKeyWindow&) = delete;
    HotKeyWindow& operator=(const HotKeyWindow&) = delete;

    plat::HWND Get() const { return m_window; }
    CHotKeyManager& Manager() { return *m_manager; }
    int LearnedMessages() const { return m_learned; }

    // Handles the queued messages until `done` holds, in real time (X and hidraw input arrive on their own).
    bool PumpUntil(const std::function<bool()>& done);

    // Called on the window's thread.
    plat::LRESULT Handle(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

private:
    void OnRawInput(plat::LPARAM lParam);

    plat::HWND m_window = nullptr;
    std::unique_ptr<CHotKeyManager> m_manager;
    int m_learned = 0;
};

}  // namespace test

#pragma once

#include <functional>
#include <memory>

#include "audio/CModernHotKeyManager.h"
#include "platform/ui/Messages.h"

class IHotKeyData;

// The push-to-talk button of the client without windows: a HID button (a foot pedal, a headset button) bound to
// speak, read through hidraw, which needs no display. Keys with modifiers are the main window's: they need one.
// On the UI thread, which owns `window`.
class HeadlessHotKeys {
public:
    // Null unless `speak` is a HID button.
    static std::unique_ptr<HeadlessHotKeys> Create(plat::HWND window, const std::shared_ptr<IHotKeyData>& speak,
                                                   std::function<void(bool)> onSpeak);

    HeadlessHotKeys(plat::HWND window, const std::shared_ptr<IHotKeyData>& speak, std::function<void(bool)> onSpeak);

    // The window's WM_INPUT: a button's report reaches its binding, whose presses go to `onSpeak`.
    void OnRawInput(plat::LPARAM lParam);

private:
    CModernHotKeyManager m_manager;
};

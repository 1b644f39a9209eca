#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/SoundNodeWatcher.h"
#include "platform/ui/Messages.h"

class CLogger;

// Tells the main window when a sound device is added (wParam and lParam 1) or removed (2), by posting `message`, so
// that it rebuilds its device lists. Devices are the PCM nodes of the ALSA device folder; the folder is a parameter
// for the tests. Device state changes have no counterpart here.
class CVistaAudioWD {
public:
    CVistaAudioWD(plat::HWND window, plat::UINT message, CLogger* log,
                  const std::filesystem::path& folder = plat::SoundNodeWatcher::kDeviceFolder);
    CVistaAudioWD(const CVistaAudioWD&) = delete;
    CVistaAudioWD& operator=(const CVistaAudioWD&) = delete;

    // False when the watcher could not start; the window then has no device notifications.
    bool IsRegistered() const { return m_watcher.IsWatching(); }

private:
    // Called on the watcher's thread.
    void OnNode(bool added, const std::string& node);

    const plat::HWND m_window;
    const plat::UINT m_message;
    CLogger* const m_log;
    plat::SoundNodeWatcher m_watcher;
};

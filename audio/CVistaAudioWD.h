#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/JackWatch.h"
#include "platform/audio/SoundNodeWatcher.h"
#include "platform/ui/Messages.h"

class CLogger;

// Tells the main window when a sound device is added (wParam and lParam 1) or removed (2), and when something is
// plugged into or pulled out of a jack of a sound card (3, a state change: "active" or "unplugged"), by posting
// `message`, so that it rebuilds its device lists. Devices are the PCM nodes of the ALSA device folder, cards its
// control nodes, whose jacks are watched from the start or from when they appear; the folder is a parameter for the
// tests.
class CVistaAudioWD {
public:
    CVistaAudioWD(plat::HWND window, plat::UINT message, CLogger* log,
                  const std::filesystem::path& folder = plat::SoundNodeWatcher::kDeviceFolder);
    CVistaAudioWD(const CVistaAudioWD&) = delete;
    CVistaAudioWD& operator=(const CVistaAudioWD&) = delete;

    // False when the watcher could not start; the window then has no device notifications.
    bool IsRegistered() const { return m_watcher.IsWatching(); }

private:
    using NodeEvent = plat::SoundNodeWatcher::NodeEvent;

    // Called on the watcher's thread.
    void OnNode(NodeEvent event, const std::string& node);
    void OnPcmNode(bool added, const std::string& node);
    void OnControlNode(NodeEvent event, unsigned card);
    // Called on a card's jack watch thread.
    void OnJack(const std::wstring& id, const std::wstring& display, bool plugged);
    void Post(plat::WPARAM code);

    const plat::HWND m_window;
    const plat::UINT m_message;
    CLogger* const m_log;
    // The cards whose jacks are watched, by number; on the watcher's thread only.
    std::map<unsigned, std::unique_ptr<plat::JackWatch>> m_cards;
    // Last, so that its thread stops before the cards' watches go.
    plat::SoundNodeWatcher m_watcher;
};

#pragma once

#include <memory>
#include <mutex>

#include "audio/CMuteInfo.h"
#include "client/ClientTypes.h"
#include "platform/ui/Messages.h"

// The sound watchdog: posts every change of whether the user's playback device is muted to the window set, as
// (0, 1) for muted and (0, 0) for unmuted. While no window is set changes are only remembered. Held by shared
// pointer; its watcher calls it on the watcher's own thread.
class CSoundWD {
public:
    CSoundWD();
    ~CSoundWD();
    CSoundWD(const CSoundWD&) = delete;
    CSoundWD& operator=(const CSoundWD&) = delete;

    void SetDevice(const CAudioDevice& device);
    // No window (null) or message 0 posts nothing.
    void SetNotifyWindow(plat::HWND window, plat::UINT message);
    void OnMuteChanged();

private:
    std::mutex m_mutex;
    bool m_lastMuted = false;
    plat::HWND m_window = nullptr;
    plat::UINT m_message = 0;
    const std::shared_ptr<CMuteInfo> m_watcher;
};

#pragma once

#include <functional>

#include "client/ClientTypes.h"

// A watcher of whether a playback device is muted, which calls its change callback whenever the device's volume or
// mute may have changed.
class CMuteInfo {
public:
    using ChangeCallback = std::function<void()>;

    // The callback may be empty.
    explicit CMuteInfo(ChangeCallback callback) : m_callback(std::move(callback)) {}
    virtual ~CMuteInfo() = default;
    CMuteInfo(const CMuteInfo&) = delete;
    CMuteInfo& operator=(const CMuteInfo&) = delete;

    virtual bool Open(const CAudioDevice& device) = 0;
    virtual bool SetMute(bool on) = 0;
    virtual bool IsMuted() = 0;
    virtual bool Close() = 0;

    // The volume itself does not matter: only that something changed.
    void OnVolume(unsigned volume);

private:
    const ChangeCallback m_callback;
};

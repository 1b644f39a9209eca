#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/DeviceMixer.h"
#include "platform/audio/MixerWatch.h"

class CVVNotify;

// The volume and mute of one playback device's mixer, with listeners told of every change the mixer reports. The
// mixer's events carry no sender, so the mute value this object sets is remembered and the one event reporting it
// is dropped. Listeners are called on the mixer watch's thread, in id order, under the object's lock.
class CVistaVolume {
public:
    using Listener = std::function<void(unsigned volume)>;

    // `device` is the playback device's endpoint id.
    explicit CVistaVolume(const std::string& device);
    // Stops the watch before the listeners go.
    ~CVistaVolume();
    CVistaVolume(const CVistaVolume&) = delete;
    CVistaVolume& operator=(const CVistaVolume&) = delete;

    // Whether the device has a mixer whose changes are watched.
    bool HasEndpointVolume() const { return m_mixer != nullptr; }

    unsigned AddListener(Listener listener);
    // Once it returns, the listener is not running and is not called again.
    void RemoveListener(unsigned id);

    bool GetMute(bool& muted);
    // False when the device has no mute or the mixer refused.
    bool SetMute(bool on);
    // Percent, as of the last change reported.
    unsigned LastVolume();

private:
    friend class CVVNotify;

    unsigned ReadVolume();
    // Called by the notify object on the watch's thread, with the lock held.
    bool TakeOwnChange();
    void CallListeners(unsigned volume);

    const std::shared_ptr<plat::DeviceMixer> m_mixer;
    std::mutex m_lock;
    unsigned m_counter = 0;
    std::map<unsigned, Listener> m_listeners;
    unsigned m_lastVolume = 0;
    std::optional<bool> m_ownMute;  // set by us, its event still to come
    std::shared_ptr<CVVNotify> m_notify;
    std::unique_ptr<plat::MixerWatch> m_watch;
};

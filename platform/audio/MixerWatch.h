#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/audio/DeviceMixer.h"
#include "platform/kernel/UniqueFd.h"

namespace plat {

// Tells of every change of a device mixer's elements: a thread of its own, a plain one blocked in poll on the
// mixer's descriptors, brings the mixer up to date and then calls the handler.
class MixerWatch {
public:
    MixerWatch(std::shared_ptr<DeviceMixer> mixer, std::function<void()> handler);
    // Stops and joins the thread; the handler is not called any more once it returns.
    ~MixerWatch();
    MixerWatch(const MixerWatch&) = delete;
    MixerWatch& operator=(const MixerWatch&) = delete;

    // False when the mixer offers nothing to watch, and once it went away (its card unplugged).
    bool IsWatching() const { return m_watching; }

private:
    void Loop(std::vector<pollfd> descriptors);
    void Watch(std::vector<pollfd>& descriptors);

    const std::shared_ptr<DeviceMixer> m_mixer;
    const std::function<void()> m_handler;
    UniqueFd m_stop;
    std::atomic<bool> m_watching{false};
    std::thread m_thread;
};

}  // namespace plat

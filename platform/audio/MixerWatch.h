#pragma once

#include <functional>
#include <memory>

#include "platform/audio/DeviceMixer.h"
#include "platform/kernel/DescriptorWatch.h"

namespace plat {

// Tells of every change of a device mixer's elements: a thread of its own, blocked in poll on the mixer's
// descriptors, brings the mixer up to date and then calls the handler.
class MixerWatch {
public:
    MixerWatch(std::shared_ptr<DeviceMixer> mixer, std::function<void()> handler);

    // False when the mixer offers nothing to watch, and once it went away (its card unplugged).
    bool IsWatching() const { return m_watch.IsWatching(); }

private:
    const std::shared_ptr<DeviceMixer> m_mixer;
    const std::function<void()> m_handler;
    // Last, so that its thread stops before the mixer and the handler go.
    DescriptorWatch m_watch;
};

}  // namespace plat

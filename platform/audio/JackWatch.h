#pragma once

#include <functional>
#include <memory>

#include "platform/audio/CardJacks.h"
#include "platform/kernel/DescriptorWatch.h"

namespace plat {

// Tells of every jack of a sound card that is plugged or pulled, on a thread of its own blocked in poll on the card's
// descriptors, until the card goes away.
class JackWatch {
public:
    using Handler = std::function<void(const JackChange& change)>;

    JackWatch(std::unique_ptr<CardJacks> jacks, Handler handler);

    // False when the card offers nothing to watch, and once it went away.
    bool IsWatching() const { return m_watch.IsWatching(); }

private:
    const std::unique_ptr<CardJacks> m_jacks;
    const Handler m_handler;
    // Last, so that its thread stops before the jacks and the handler go.
    DescriptorWatch m_watch;
};

}  // namespace plat

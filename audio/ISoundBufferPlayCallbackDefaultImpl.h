#pragma once

#include <atomic>
#include <memory>

#include "audio/ISoundBufferPlayCallback.h"

// Forwards the end of playback to a target while enabled. The holder clears the flag to cut the forwarding off for
// good and makes a new forwarder for the next buffer. The audio side calls OnPlayed on its own thread while the
// holder may clear the flag on another: a thread that passed the check just before the flag was cleared still
// calls the target, which is why a forwarder that outlives its holder keeps its target alive.
class ISoundBufferPlayCallbackDefaultImpl : public ISoundBufferPlayCallback {
public:
    // The target is not owned; null forwards nothing.
    ISoundBufferPlayCallbackDefaultImpl(ISoundBufferPlayCallback* target, bool enabled);
    // The target lives as long as the forwarder.
    ISoundBufferPlayCallbackDefaultImpl(std::shared_ptr<ISoundBufferPlayCallback> target, bool enabled);

    void OnPlayed() override;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    const std::shared_ptr<ISoundBufferPlayCallback> m_kept;
    ISoundBufferPlayCallback* const m_target;
    std::atomic<bool> m_enabled;
};

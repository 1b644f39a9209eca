#pragma once

#include <atomic>

#include "audio/ISoundBufferPlayCallback.h"

// Forwards the end of playback to a target while enabled. The holder clears the flag to cut the forwarding off for
// good (the target may then go) and makes a new forwarder for the next buffer. The audio side calls OnPlayed on
// its own thread while the holder may clear the flag on another.
class ISoundBufferPlayCallbackDefaultImpl : public ISoundBufferPlayCallback {
public:
    // The target is not owned; null forwards nothing.
    ISoundBufferPlayCallbackDefaultImpl(ISoundBufferPlayCallback* target, bool enabled);

    void OnPlayed() override;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    ISoundBufferPlayCallback* const m_target;
    std::atomic<bool> m_enabled;
};

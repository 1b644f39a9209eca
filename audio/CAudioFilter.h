#pragma once

#include <cstdint>
#include <memory>

#include "audio/AudioBufferDesc.h"
#include "audio/AudioHeaderDesc.h"
#include "audio/CAudioNode.h"

// A node that takes buffers from upstream and pushes its results downstream. Audio travels down by
// `ProcessBuffer`; the playback clock travels up by `Pull` through the source links; queries travel down and are
// answered by the first node that knows.
class CAudioFilter : public CAudioNode, public std::enable_shared_from_this<CAudioFilter> {
public:
    // The data path: takes one buffer and pushes the result downstream.
    virtual void ProcessBuffer(AudioBufferDesc buffer) = 0;
    // Kept for its place in the order of operations; no filter gives it a behaviour.
    virtual void ReservedHook() = 0;
    // Every filter of a chain learns the chain's first node through this.
    virtual void SetSource(const std::weak_ptr<CAudioFilter>& source) = 0;
    // Pushes out everything queued, then passes the request on.
    virtual void Flush() = 0;
    // Discards queued audio and starts again at the newest data.
    virtual void Reset() = 0;
    // The filter's working state (codec, device) exists.
    virtual bool IsReady() = 0;
    // The clock: produce whatever is due.
    virtual void Pull() = 0;
    // Kept for its place in the order of operations; no filter gives it a meaning.
    virtual int ReservedQuery() = 0;
    // The downstream side wants more audio.
    virtual bool NeedsData() = 0;
    // Packets or buffers queued from here downstream.
    virtual int GetBuffered() = 0;
    virtual void SetHeader(const AudioHeaderDesc& header) = 0;
    virtual AudioHeaderDesc GetHeader() = 0;
    virtual std::uint32_t GetPacketDuration() = 0;
    // The decoder's start-up figure.
    virtual int GetPrefill() = 0;
    // Whether the decoder uses a jitter buffer.
    virtual void SetJitterMode(bool on) = 0;
    // Packets handled so far.
    virtual int GetPacketCount() = 0;
    // Empty while the filter is not owned by a shared pointer.
    virtual std::shared_ptr<CAudioFilter> SharedFromThis() { return weak_from_this().lock(); }
};

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "audio/CJitterBuffer.h"
#include "foundation/CLock.h"

class CClient;

// Keeps one jitter buffer per sender for the lifetime of the controller. Called by the decoders on the threads
// that start and stop their streams.
class CJitterBuffersManager {
public:
    // (contact, author): the author is empty outside channels.
    using SenderKey = std::pair<std::wstring, std::wstring>;

    // The controller's settings give the initial margin of a new buffer (BufferMargin, ms) and the percent of
    // packets the learnt margin is to cover (BufferThreshold); without a controller or settings, their defaults.
    explicit CJitterBuffersManager(CClient* controller);

    // The sender's buffer, reset for a stream of `packetMs` packets. While another message of the same sender
    // still uses it, a separate buffer that is not kept; its measurements never reach the sender's history.
    std::shared_ptr<CJitterBuffer> GetBuffer(const SenderKey& sender, std::uint32_t packetMs);
    // Ends the stream of `buffer`: logs its statistics and learns its margin.
    void ReleaseBuffer(CLogger* log, const SenderKey& sender, const std::shared_ptr<CJitterBuffer>& buffer);

private:
    CClient* m_controller;
    THREAD_MISC::CLock m_lock;
    std::map<SenderKey, std::shared_ptr<CJitterBuffer>> m_buffers;
};

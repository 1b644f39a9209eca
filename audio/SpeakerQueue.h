#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "audio/CAudioFormat.h"
#include "audio/ISoundBufferPlayCallback.h"

// A buffer a speaker was given: its bytes, their format and the producer's play-finished callback (may be empty).
struct SpeakerBuffer {
    std::shared_ptr<std::uint8_t[]> data;
    std::uint32_t size = 0;
    CAudioFormat format;
    std::shared_ptr<ISoundBufferPlayCallback> callback;
};

// The buffers a speaker has not finished writing: those waiting, in arrival order, and the one being written with the
// bytes of it already written. Guarded by the speaker's state lock.
class SpeakerQueue {
public:
    void Append(SpeakerBuffer buffer) { m_waiting.push_back(std::move(buffer)); }
    std::size_t Waiting() const { return m_waiting.size(); }

    bool HasCurrent() const { return m_current.has_value(); }
    const SpeakerBuffer& Current() const { return *m_current; }
    // The bytes of the current buffer not yet written, and where they start.
    std::uint32_t Unconsumed() const { return m_current->size - m_consumed; }
    const std::uint8_t* NextBytes() const { return m_current->data.get() + m_consumed; }
    void Consume(std::uint32_t bytes) { m_consumed += bytes; }
    // The first waiting buffer becomes the current one; false when none waits.
    bool TakeNext();
    // Ends the current buffer and hands back its callback.
    std::shared_ptr<ISoundBufferPlayCallback> DropCurrent();
    // Forgets every buffer; their callbacks are not called.
    void Clear();

private:
    std::deque<SpeakerBuffer> m_waiting;
    std::optional<SpeakerBuffer> m_current;
    std::uint32_t m_consumed = 0;
};

/*
 * Moves buffers from waiting to current; m_consumed returns to 0 with each change because it is an
 * offset into the current buffer.
 */
#include "audio/SpeakerQueue.h"

bool SpeakerQueue::TakeNext() {
    // The old buffer goes even when none waits, its callback uncalled.
    m_current.reset();
    m_consumed = 0;
    if (m_waiting.empty()) {
        return false;
    }
    m_current = std::move(m_waiting.front());
    m_waiting.pop_front();
    return true;
}

std::shared_ptr<ISoundBufferPlayCallback> SpeakerQueue::DropCurrent() {
    std::shared_ptr<ISoundBufferPlayCallback> callback = m_current ? std::move(m_current->callback) : nullptr;
    m_current.reset();
    m_consumed = 0;
    return callback;
}

void SpeakerQueue::Clear() {
    m_waiting.clear();
    m_current.reset();
    m_consumed = 0;
}

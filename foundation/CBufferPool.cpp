#include "foundation/CBufferPool.h"

#include <atomic>

CBufferPool::CBufferPool(std::size_t bufferSize) : m_bufferSize(bufferSize) {}

SharedBytes CBufferPool::Acquire() {
    // Each visited buffer moves to the back, so the next search starts with those not looked at for longest. A
    // buffer is inspected only once nobody else holds it: a holder on another thread may still be changing it.
    for (std::size_t visits = m_buffers.size(); visits > 0; --visits) {
        const bool free = m_buffers.front().use_count() == 1;
        if (free) {
            // Pairs with the release of the last other holder, so that its use of the bytes is over.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_buffers.front()->capacity() < m_bufferSize) {
                m_buffers.pop_front();
                continue;
            }
        }
        m_buffers.splice(m_buffers.end(), m_buffers, m_buffers.begin());
        if (free) {
            const SharedBytes& buffer = m_buffers.back();
            buffer->resize(buffer->capacity());
            return buffer;
        }
    }
    for (std::size_t i = 0; i < kGrowth; ++i) {
        m_buffers.push_back(MakeSharedBytesOfSize(m_bufferSize));
    }
    return m_buffers.back();
}

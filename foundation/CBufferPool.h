#pragma once

#include <cstddef>
#include <list>

#include "foundation/SharedBytes.h"

// Receive buffers of one size, reused once nobody but the pool holds them. Each pool belongs to one thread (a
// socket thread), so it takes no lock; holders on other threads only ever drop their references.
class CBufferPool {
public:
    explicit CBufferPool(std::size_t bufferSize);

    // A buffer of the pool's size that nobody else holds. Free buffers whose capacity fell below the pool's size leave
    // the pool; when none is free the pool grows by four and hands out the last.
    SharedBytes Acquire();

    std::size_t Count() const { return m_buffers.size(); }

private:
    static constexpr std::size_t kGrowth = 4;

    std::size_t m_bufferSize;
    std::list<SharedBytes> m_buffers;
};

/*
 * Records what a producer thread pushes so that a test can read it from its own thread. Each push
 * adds one entry to the size, format, tick and callback lists under a single lock, so entry i of
 * each list describes the same push, while the bytes form one flat run that only the sizes can cut
 * up again.
 */
#include "tests/audio/CollectingFilter.h"

#include "platform/kernel/Clock.h"

namespace test {

void CollectingFilter::ProcessBuffer(AudioBufferDesc buffer) {
    std::lock_guard lock(m_mutex);
    if (buffer.data) {
        m_bytes.insert(m_bytes.end(), buffer.data.get(), buffer.data.get() + buffer.size);
    }
    m_sizes.push_back(buffer.size);
    // A missing format is stored as a default one, which keeps the lists equally long.
    m_formats.push_back(buffer.format != nullptr ? *buffer.format : CAudioFormat());
    m_ticks.push_back(plat::GetClock().TickMs());
    m_callbacks.push_back(buffer.callback);
}

std::vector<std::uint8_t> CollectingFilter::Bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::vector<std::uint32_t> CollectingFilter::Sizes() const {
    std::lock_guard lock(m_mutex);
    return m_sizes;
}

std::vector<CAudioFormat> CollectingFilter::Formats() const {
    std::lock_guard lock(m_mutex);
    return m_formats;
}

std::vector<std::uint64_t> CollectingFilter::Ticks() const {
    std::lock_guard lock(m_mutex);
    return m_ticks;
}

std::vector<std::shared_ptr<ISoundBufferPlayCallback>> CollectingFilter::Callbacks() const {
    std::lock_guard lock(m_mutex);
    return m_callbacks;
}

std::size_t CollectingFilter::Buffers() const {
    std::lock_guard lock(m_mutex);
    return m_sizes.size();
}

}  // namespace test

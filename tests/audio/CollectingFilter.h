#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/CAudioFilterDefaultImpl.h"

namespace test {

// A filter at the end of a chain driven by another thread: keeps every byte and the size, format, callback and
// arrival tick of every buffer pushed into it, under a lock.
class CollectingFilter : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override;

    std::vector<std::uint8_t> Bytes() const;
    std::vector<std::uint32_t> Sizes() const;
    std::vector<CAudioFormat> Formats() const;
    std::vector<std::uint64_t> Ticks() const;
    std::vector<std::shared_ptr<ISoundBufferPlayCallback>> Callbacks() const;
    std::size_t Buffers() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_sizes;
    std::vector<CAudioFormat> m_formats;
    std::vector<std::uint64_t> m_ticks;
    std::vector<std::shared_ptr<ISoundBufferPlayCallback>> m_callbacks;
};

}  // namespace test

#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel/Types.h"

namespace plat::detail {

// A copy of a top-level window's pixels for the display: 32-bit pixels, rows without padding, in a System V
// shared memory segment that the X server can read directly (else, where none can be made, in ordinary memory).
class FrameBuffer {
public:
    // Null for a size of nothing.
    static std::shared_ptr<FrameBuffer> Make(LONG width, LONG height);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    std::uint32_t* Pixels() { return m_pixels; }
    // The shared memory segment, -1 for ordinary memory.
    int SegmentId() const { return m_segment; }

    FrameBuffer(LONG width, LONG height, int segment, std::uint32_t* pixels);

private:
    const LONG m_width;
    const LONG m_height;
    const int m_segment;
    std::uint32_t* const m_pixels;
};

}  // namespace plat::detail

#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/kernel/Types.h"

namespace plat::detail {

// A top-level window's pixels for the display: 32-bit pixels, rows without padding, in a System V shared memory
// segment that the X server can read directly (else, where none can be made, in ordinary memory). Either a copy of
// the window's surface, or the memory of the surface itself.
class FrameBuffer final : public PixelMemory {
public:
    // Null for a size of nothing.
    static std::shared_ptr<FrameBuffer> Make(LONG width, LONG height);
    ~FrameBuffer() override;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    std::uint32_t* Pixels() override { return m_pixels; }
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

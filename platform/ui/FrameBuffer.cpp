/*
 * Allocates and frees one window's pixel memory, in a System V shared memory segment if possible
 * and otherwise on the heap; the segment id, -1 for the heap, tells the destructor which of the
 * two to undo.
 */
#include "platform/ui/FrameBuffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace plat::detail {

std::shared_ptr<FrameBuffer> FrameBuffer::Make(LONG width, LONG height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // Widened before multiplying, so that large sizes do not overflow LONG; 1920 by 1080 gives
    // 8,294,400 bytes.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t);
    const int segment = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment >= 0) {
        void* address = shmat(segment, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
            return std::make_shared<FrameBuffer>(width, height, segment, static_cast<std::uint32_t*>(address));
        }
        // A segment stays in the system until it is removed, even when attaching it failed.
        shmctl(segment, IPC_RMID, nullptr);
    }
    // Zeroed, as a new segment is.
    auto* pixels = static_cast<std::uint32_t*>(std::calloc(bytes, 1));
    return pixels ? std::make_shared<FrameBuffer>(width, height, -1, pixels) : nullptr;
}

FrameBuffer::FrameBuffer(LONG width, LONG height, int segment, std::uint32_t* pixels)
    : m_width(width), m_height(height), m_segment(segment), m_pixels(pixels) {}

FrameBuffer::~FrameBuffer() {
    if (m_segment < 0) {
        std::free(m_pixels);
        return;
    }
    // The segment goes once the server has let go of it too.
    shmctl(m_segment, IPC_RMID, nullptr);
    shmdt(m_pixels);
}

}  // namespace plat::detail

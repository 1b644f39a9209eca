/*
 * Holds one frame per top-level window, along with the rectangle changed since the presenter last
 * looked. Painting threads merge their changes in, and the presenter's pass takes the frame and
 * empties the rectangle in one step under the mutex, so no change falls between two passes.
 * Whether a frame is the surface's own memory or a copy is decided anew at each update.
 */
#include "platform/ui/PresentedFrames.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat::detail {
namespace {

// A rectangle wholly outside collapses to an empty one: at width 100, left 120 and right 150 both
// become 100.
RECT Clamp(const RECT& rect, LONG width, LONG height) {
    return {std::clamp(rect.left, LONG{0}, width), std::clamp(rect.top, LONG{0}, height),
            std::clamp(rect.right, LONG{0}, width), std::clamp(rect.bottom, LONG{0}, height)};
}

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Whole rows lie together and go in one copy, which the C library makes at its best for a large block.
void Copy(const BitmapObject& surface, const RECT& part, std::uint32_t* frame) {
    const auto width = std::size_t(surface.width);
    const std::uint32_t* pixels = surface.PixelData();
    // Full-width rows follow one another without a gap. At width 100, rows 10 to 20 are 1000
    // pixels from offset 1000.
    if (part.left == 0 && part.right == surface.width) {
        const std::size_t offset = std::size_t(part.top) * width;
        std::memcpy(frame + offset, pixels + offset,
                    std::size_t(part.bottom - part.top) * width * sizeof(std::uint32_t));
        return;
    }
    const std::size_t rowBytes = std::size_t(part.right - part.left) * sizeof(std::uint32_t);
    for (LONG y = part.top; y < part.bottom; ++y) {
        const std::size_t offset = std::size_t(y) * width + std::size_t(part.left);
        std::memcpy(frame + offset, pixels + offset, rowBytes);
    }
}

// The surface's own memory where the server can read it.
std::shared_ptr<FrameBuffer> SharedMemoryOf(const BitmapObject& surface) {
    // The cast gives null for memory of another kind, and a negative segment id rules out a buffer
    // the server cannot attach to.
    auto memory = std::dynamic_pointer_cast<FrameBuffer>(surface.memory);
    return memory && memory->SegmentId() >= 0 ? memory : nullptr;
}

}  // namespace

void PresentedFrames::Update(HWND root, const BitmapObject& surface, const RECT& changed) {
    std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[root];
    RECT part = Clamp(changed, surface.width, surface.height);
    const std::shared_ptr<FrameBuffer> shared = entry.shareable ? SharedMemoryOf(surface) : nullptr;
    // A shared frame is replaced when the surface has moved to other memory. A copied one is
    // replaced when there is none yet, when the size differs, or when the old frame was a
    // surface's own memory, which must not be copied into.
    const bool fresh = shared ? entry.frame != shared
                              : !entry.frame || entry.shared || entry.frame->Width() != surface.width ||
                                    entry.frame->Height() != surface.height;
    if (fresh) {
        entry.frame = shared ? shared : FrameBuffer::Make(surface.width, surface.height);
        entry.shared = shared != nullptr;
        // A new frame has none of the earlier pixels shown from it, so all of it counts as changed
        // and the old rectangle is dropped.
        part = {0, 0, surface.width, surface.height};
        entry.changed.reset();
    }
    if (!entry.frame || part.right <= part.left || part.bottom <= part.top) {
        return;
    }
    if (!entry.shared) {
        Copy(surface, part, entry.frame->Pixels());
    }
    entry.changed = entry.changed ? Union(*entry.changed, part) : part;
}

void PresentedFrames::Share(HWND root, bool share) {
    std::lock_guard lock(m_mutex);
    // Only noted here; the frame itself is switched by the next Update.
    m_entries[root].shareable = share;
}

void PresentedFrames::Use(HWND root, const FrameUser& use) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(root);
    if (it == m_entries.end()) {
        use(nullptr, std::nullopt);
        return;
    }
    // The callback runs with the mutex held, so it must not call back into this object, and
    // painting threads wait in Update until it returns.
    use(it->second.frame, std::exchange(it->second.changed, std::nullopt));
}

void PresentedFrames::Forget(HWND root) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(root);
}

}  // namespace plat::detail

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gdi/Bitmap.h"
#include "platform/ui/FrameBuffer.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

// The top-level windows' pixels as the presenter shows them. Each window's own thread tells what it painted; the
// presenter's passes show the changed parts. The two meet only here, under one mutex. A surface that lies in
// shared memory is its own frame, which the server reads where it lies; any other is copied into a frame of the
// presenter's, which the presenter may read too. Painting may land while the server still reads an earlier
// put of the same frame (the reading never waits for the painting, nor the painting for the reading): the part it
// changed is then shown again, so the display always ends with the window's last pixels.
class PresentedFrames {
public:
    using FrameUser =
        std::function<void(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed)>;

    // On the window's thread: `changed` of the surface (window coordinates) is to be shown. A surface in shared
    // memory that may be shared is the frame; else the part is copied into the window's frame, which is made anew,
    // whole, when the surface's size changed.
    void Update(HWND root, const BitmapObject& surface, const RECT& changed);
    // In the presenter's pass: whether the server may read the window's surface where it lies (it reads shared
    // memory, and nothing the presenter does reads the window's pixels). Until said, and after Forget, not.
    void Share(HWND root, bool share);
    // In the presenter's pass: the window's frame (null when it has none) and what changed in it since the last
    // call.
    void Use(HWND root, const FrameUser& use);
    void Forget(HWND root);

private:
    struct Entry {
        std::shared_ptr<FrameBuffer> frame;
        std::optional<RECT> changed;
        bool shareable = false;
        bool shared = false;  // the frame is the surface's own memory
    };

    std::mutex m_mutex;
    std::map<HWND, Entry> m_entries;
};

}  // namespace plat::detail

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

// The presenter's copies of the top-level windows' pixels. Each window's own thread copies what it painted; the
// presenter's thread shows the changed parts. The two meet only here, under one mutex. A copy may land while the
// server still reads an earlier put of the same frame (the reading never waits for the painting, nor the painting
// for the reading): the part it changed is then shown again, so the display always ends with the frame's last
// pixels.
class PresentedFrames {
public:
    using FrameUser =
        std::function<void(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed)>;

    // On the window's thread: copies `changed` of the surface (window coordinates) into the window's frame, which
    // is made anew, whole, when the surface's size changed.
    void Update(HWND root, const BitmapObject& surface, const RECT& changed);
    // On the presenter's thread: the window's frame (null when it has none) and what changed in it since the last
    // call.
    void Use(HWND root, const FrameUser& use);
    void Forget(HWND root);

private:
    struct Entry {
        std::shared_ptr<FrameBuffer> frame;
        std::optional<RECT> changed;
    };

    std::mutex m_mutex;
    std::map<HWND, Entry> m_entries;
};

}  // namespace plat::detail

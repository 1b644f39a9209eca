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
// presenter's thread shows the changed parts. The two meet only here, under one mutex.
class PresentedFrames {
public:
    using FrameUser =
        std::function<void(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed)>;

    // On the window's thread: copies `changed` of the surface (window coordinates) into the window's frame, which
    // is made anew, whole, when the surface's size changed.
    void Update(HWND root, const BitmapObject& surface, const RECT& changed);
    // On the presenter's thread, with the frames locked so that no copy lands while the server reads them: the
    // window's frame (null when it has none) and what changed in it since the last call.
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

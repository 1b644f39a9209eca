#pragma once

// Internal to the X11 presenter: its files alone include the X headers, whose macros clash with other code.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "platform/ui/FrameBuffer.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

// A frame as the X server sees it: the frame's shared memory attached to the server (MIT-SHM), or, where the
// server or the frame cannot share, an image sent over the connection. Lives in the presenter's turns on the
// connection.
class X11Image {
public:
    // `visual` and `depth` are those of the windows it is put on: 32-bit pixels of depth 24 or 32.
    X11Image(Display* display, Visual* visual, int depth, std::shared_ptr<FrameBuffer> frame, bool shareMemory);
    ~X11Image();
    X11Image(const X11Image&) = delete;
    X11Image& operator=(const X11Image&) = delete;

    const std::shared_ptr<FrameBuffer>& Frame() const { return m_frame; }
    // Copies `part` (frame coordinates) to the same place in `drawable`. Over shared memory the server reads the
    // pixels as it handles the request: until the connection has heard of a later one handled, the image is busy.
    // Asking for no completion event spares each put a wake-up of whichever thread reads the connection.
    void Put(Drawable drawable, GC gc, const RECT& part);
    bool Busy() const;

private:
    Display* const m_display;
    const std::shared_ptr<FrameBuffer> m_frame;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
    bool m_shared = false;
    unsigned long m_putRequest = 0;  // the serial of the last put from shared memory
};

}  // namespace plat::detail

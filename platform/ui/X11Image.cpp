#include "platform/ui/X11Image.h"

#include <X11/Xutil.h>
#include <sys/shm.h>

#include <utility>

namespace plat::detail {
namespace {

constexpr int kPixelBits = 32;

}  // namespace

X11Image::X11Image(Display* display, Visual* visual, int depth, std::shared_ptr<FrameBuffer> frame, bool shareMemory)
    : m_display(display), m_frame(std::move(frame)) {
    const auto width = static_cast<unsigned>(m_frame->Width());
    const auto height = static_cast<unsigned>(m_frame->Height());
    char* pixels = reinterpret_cast<char*>(m_frame->Pixels());
    if (shareMemory && m_frame->SegmentId() >= 0) {
        m_segment.shmid = m_frame->SegmentId();
        m_segment.shmaddr = pixels;
        m_segment.readOnly = True;
        m_image =
            XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, pixels, &m_segment, width, height);
        if (m_image && XShmAttach(display, &m_segment)) {
            XSync(display, False);
            // Both sides hold the segment now: marked for removal, it goes with the last of them, even when this
            // process ends without letting go of it.
            shmctl(m_segment.shmid, IPC_RMID, nullptr);
            m_shared = true;
        } else if (m_image) {
            m_image->data = nullptr;
            XDestroyImage(m_image);
            m_image = nullptr;
        }
    }
    if (!m_image) {
        m_image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, pixels, width, height,
                               kPixelBits, 0);
    }
}

X11Image::~X11Image() {
    if (m_shared) {
        // The server finishes a put in progress before it detaches.
        XShmDetach(m_display, &m_segment);
        XSync(m_display, False);
    }
    if (m_image) {
        // The pixels are the frame's: the image only borrowed them.
        m_image->data = nullptr;
        XDestroyImage(m_image);
    }
}

void X11Image::Put(Drawable drawable, GC gc, const RECT& part) {
    if (!m_image || part.right <= part.left || part.bottom <= part.top) {
        return;
    }
    const auto width = static_cast<unsigned>(part.right - part.left);
    const auto height = static_cast<unsigned>(part.bottom - part.top);
    if (m_shared) {
        m_putRequest = NextRequest(m_display);
        XShmPutImage(m_display, drawable, gc, m_image, part.left, part.top, part.left, part.top, width, height, False);
    } else {
        XPutImage(m_display, drawable, gc, m_image, part.left, part.top, part.left, part.top, width, height);
    }
}

bool X11Image::Busy() const {
    return m_shared && LastKnownRequestProcessed(m_display) < m_putRequest;
}

}  // namespace plat::detail

#pragma once

// What the window system tells the presenter that shows its windows on a display. The notices come from any thread
// that changes a window, from several at once, never with the kernel mutex held.

#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

class PresenterLink {
public:
    virtual ~PresenterLink() = default;
    // Some top-level window may have been shown, hidden, moved, sized, retitled, given an icon, activated or
    // destroyed, or the capture may have moved.
    virtual void WindowsChanged() = 0;
    // The pixels of `root` (a top-level window) changed within `changed` (window coordinates). Called on the
    // window's own thread, the only one that draws on its surface.
    virtual void SurfaceChanged(HWND root, const BitmapObject& surface, const RECT& changed) = 0;
    // The X window of `hwnd`'s foreign-child slot, made now where its top-level window is shown; 0 where it is not.
    virtual unsigned long ForeignChild(HWND hwnd) = 0;
    // The X window that shows the top-level window `root`; 0 where it is not shown.
    virtual unsigned long XWindowOf(HWND root) = 0;
};

// While set, the link hears every notice; setting another (or none) returns once no notice is in progress.
void SetPresenterLink(PresenterLink* link);
void NotifyWindowsChanged();
void NotifySurfaceChanged(HWND root, const BitmapObject& surface, const RECT& changed);
// The link's answer, 0 without a link.
unsigned long RequestForeignChild(HWND hwnd);
unsigned long RequestXWindowOf(HWND root);

}  // namespace plat::detail

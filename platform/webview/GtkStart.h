#pragma once

namespace plat::detail {

// Starts GTK on the calling thread, once for the process, with the X11 display that $DISPLAY names (under Wayland,
// XWayland's), and GLib's loop run by that thread's message waits. True when GTK runs on this thread; false
// headless, when the display cannot be opened, or on another thread than the one that started it.
bool StartGtk();

}  // namespace plat::detail

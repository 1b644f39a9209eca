#include "platform/webview/GtkStart.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/input/XErrorCounter.h"
#include "platform/webview/GlibLoop.h"

namespace plat::detail {

bool StartGtk() {
    static bool started = false;
    GlibLoop* loop = GlibLoop::OfThisThread();
    if (!loop) {
        return false;
    }
    if (started) {
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return false;
    }
    XInitThreads();
    gdk_set_allowed_backends("x11");
    started = gtk_init_check(nullptr, nullptr);
    if (started) {
        // GDK took Xlib's error handler for the process: the layer's own connections count theirs again.
        KeepXErrorHandler();
    }
    return started;
}

}  // namespace plat::detail

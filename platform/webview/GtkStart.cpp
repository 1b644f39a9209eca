#include "platform/webview/GtkStart.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/input/XErrorCounter.h"
#include "platform/input/XLossWatch.h"
#include "platform/kernel/Diagnostics.h"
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
        // GDK took Xlib's handlers for the process: the layer's own connections count their errors again and survive
        // their loss, and so does the program that of GDK's display, where the web views then stay as they are.
        KeepXErrorHandler();
        KeepXLossHandler();
        static auto* gdkLoss = new XLossWatch(gdk_x11_display_get_xdisplay(gdk_display_get_default()), [] {
            ReportDiagnostic("The X display of the web views is gone: they stay as they are");
        });
        (void)gdkLoss;
    }
    return started;
}

}  // namespace plat::detail

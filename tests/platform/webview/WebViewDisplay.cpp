#include "tests/platform/webview/WebViewDisplay.h"

#include "tests/support/ScopedEnvironment.h"

namespace test {

XvfbDisplay& WebViewDisplay::Get() {
    // GTK's settings stay in memory rather than in a D-Bus service the tests do not run.
    static ScopedEnvironment settings("GSETTINGS_BACKEND", "memory");
    static XvfbDisplay display(640, 480);
    return display;
}

}  // namespace test
